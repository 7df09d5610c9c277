// Test-only behaviours: each writes the hooks it receives to the journal as "label.Hook".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Behaviour.h"
#include "platform/Color.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

namespace fp::test {

// Overrides every hook; optional actions run inside some of them.
class HookProbe : public Behaviour {
 public:
  std::string label = "?";
  std::function<void(HookProbe&)> onStart, onUpdate, onLate, onDestroy, onEnter;

  void OnCreate() override { Note("OnCreate"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnStart() override {
    Note("OnStart");
    if (onStart) onStart(*this);
  }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override {
    Note("LateUpdate");
    if (onLate) onLate(*this);
  }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
  void OnTriggerEnter(Collider& other) override {
    Note("OnTriggerEnter:" + other.gameObject().name());
    if (onEnter) onEnter(*this);
  }
  void OnTriggerStay(Collider& other) override {
    Note("OnTriggerStay:" + other.gameObject().name());
  }
  void OnTriggerExit(Collider& other) override {
    Note("OnTriggerExit:" + other.gameObject().name());
  }

  void Run(Task task) { StartTask(std::move(task)); }
  void Note(const std::string& hook) { Journal().push_back(label + "." + hook); }
};

// Overrides OnStart only: it must never enter the update lists.
class StartOnlyProbe : public Behaviour {
 public:
  int starts = 0;
  void OnStart() override { ++starts; }
};

// Overrides Update with a trivial body (the benchmarks use it too).
class Counter : public Behaviour {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

// One field of every kind the registry reads, and two operations.
struct Stop {
  std::string name;
  int seats = 0;
  Ref<GameObject> where;
};
enum class Mood : int { Calm = 0, Busy = 1, Closed = 2 };
class AllFields : public Behaviour {
 public:
  bool flag = false;
  int count = 0;
  Mood mood = Mood::Calm;
  float speed = 0;
  std::string title;
  Vec3 offset{};
  Color tint{};
  Ref<GameObject> other;
  Ref<Transform> anchor;
  Ref<AllFields> peer;
  std::vector<Ref<GameObject>> items;
  std::vector<Ref<Transform>> points;
  std::vector<Ref<AllFields>> peers;
  std::vector<int> ints;
  std::vector<float> floats;
  std::vector<Vec3> path;
  std::vector<Stop> stops;
  int pokes = 0;
  float lastAmount = 0;
  void Poke() { ++pokes; }
  void Add(float amount) { lastAmount += amount; }
};

}  // namespace fp::test
