/*
 * Hands the command line to fp::RunMain and returns its exit code.
 */
#include "app/Commands.h"

int main(int argc, char** argv) {
  return fp::RunMain(argc, argv);
}
