// Registration of the test-only behaviours.
#include "Probes.h"

#include "platform/Registry.h"

namespace fp::test {

// Gives the test behaviours their registry entries, with the names under which fields and
// operations are looked up; an empty body registers a type that exposes neither. RegistryTest
// looks up the AllFields strings, so a rename has to be made in both places.
FP_REGISTER_TYPE(HookProbe) {
  t.Field("label", &HookProbe::label);
}
FP_REGISTER_TYPE(StartOnlyProbe) {}
FP_REGISTER_TYPE(Counter) {}
FP_REGISTER_TYPE(AllFields) {
  t.Field("flag", &AllFields::flag);
  t.Field("count", &AllFields::count);
  t.Field("mood", &AllFields::mood);
  t.Field("speed", &AllFields::speed);
  t.Field("title", &AllFields::title);
  t.Field("offset", &AllFields::offset);
  t.Field("tint", &AllFields::tint);
  t.Field("other", &AllFields::other);
  t.Field("anchor", &AllFields::anchor);
  t.Field("peer", &AllFields::peer);
  t.Field("items", &AllFields::items);
  t.Field("points", &AllFields::points);
  t.Field("peers", &AllFields::peers);
  t.Field("ints", &AllFields::ints);
  t.Field("floats", &AllFields::floats);
  t.Field("path", &AllFields::path);
  // The nested builder describes one Stop, so these three names belong to each list element and
  // not to AllFields.
  t.Records("stops", &AllFields::stops, [](FieldBuilder<Stop>& r) {
    r.Field("name", &Stop::name);
    r.Field("seats", &Stop::seats);
    r.Field("where", &Stop::where);
  });
  t.Op("Poke", &AllFields::Poke);
  t.Op("Add", &AllFields::Add);
}

}  // namespace fp::test
