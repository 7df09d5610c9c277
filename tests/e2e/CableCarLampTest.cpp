// The cable car's station in the real resort: its lamp and its own light show red while the
// station is paused and green once the player has switched it on, while the scene stays lit by
// the sun.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "customers/TeleferikStart.h"
#include "platform/Graphics.h"
#include "platform/SceneView.h"

namespace fp {
namespace {

bool Near(Color a, Color b) {
  return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

Color Scaled(Color c255) {
  return {c255.r / 255, c255.g / 255, c255.b / 255, c255.a / 255};
}

TEST(CableCarLamp, StationLightTurnsGreenWhenSwitchedOnAndTheSunStillLightsTheScene) {
  TempDataDir data("fp-e2e-lamp");
  ResortDriver d(data.path);
  ASSERT_TRUE(d.opened);
  d.Wait(0.2f);
  auto* station = TeleferikStart::Instance.get();
  ASSERT_NE(station, nullptr);
  ASSERT_TRUE(station->telLight) << "the station has its own light";
  Light& sun = *d.Get("/Sun").GetComponent<Light>();
  const Color sunColor = sun.color;
  EXPECT_NE(station->telLight.get(), &sun);
  EXPECT_TRUE(Near(station->telLight->color, Scaled(station->pauseColor)));
  const auto* lamp = station->telLightObject->GetComponent<MeshRenderer>();
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(Near(lamp->GetColor("_EmissionColor"), Scaled(station->pauseColor)));

  ASSERT_TRUE(d.WalkTo(d.Get("/CableCar/Switch").transform().position(), 0.6f, 30));
  ASSERT_TRUE(d.Until([&] { return station->levelBool; }, 2)) << "twenty steps switch it on";
  EXPECT_TRUE(Near(station->telLight->color, Scaled(station->moveColor)));
  EXPECT_TRUE(Near(lamp->GetColor("_EmissionColor"), Scaled(station->moveColor)));

  // The frame is lit by the sun, not by the station's light.
  SceneView view;
  FrameDesc frame;
  view.Build(d.scene(), frame, 1280, 720, ResortDriver::kFrame);
  EXPECT_TRUE(Near(frame.light.color, Color{sunColor.r * sun.intensity, sunColor.g * sun.intensity,
                                            sunColor.b * sun.intensity, 1}));
}

}  // namespace
}  // namespace fp
