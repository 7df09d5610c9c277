#include "platform/Paint.h"

#include "platform/Registry.h"

namespace fp {

FP_REGISTER_TYPE(PaintCoverageCounter) {}

}  // namespace fp
