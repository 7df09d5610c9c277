// Each scene owns its services: raycasts, cameras and key presses are asked of a scene, so two
// scenes side by side (a test, a menu scene, the resort reloaded after a reset) never see each
// other; a singleton's Instance ends with its scene.
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "platform/Graphics.h"
#include "platform/Keyboard.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace fp::test {
namespace {

class LoneSingleton : public Behaviour {
 public:
  inline static Ref<LoneSingleton> Instance;
  void OnCreate() override { Instance = ref<LoneSingleton>(); }
};
FP_REGISTER_TYPE(LoneSingleton) {}

// A camera, one wall at `wallZ` straight ahead of the origin, and the singleton.
std::unique_ptr<Scene> SceneWithWallAt(float wallZ) {
  auto scene = std::make_unique<Scene>();
  const std::string text = R"({ "objects": [
      { "name": "Eye", "tag": "MainCamera", "components": [ { "type": "Camera" } ] },
      { "name": "Wall", "position": [0, 0, )" +
                           std::to_string(wallZ) + R"(],
        "components": [ { "type": "BoxCollider", "size": [4, 4, 1] } ] },
      { "name": "Single", "components": [ { "type": "LoneSingleton" } ] } ] })";
  SceneLoadResult r = LoadSceneText(text, "fixture", *scene);
  EXPECT_TRUE(r.ok) << r.error;
  scene->Awake();
  for (int i = 0; i < 3; ++i) scene->Frame(kFrame);  // a physics step places the colliders
  return scene;
}

TEST(SceneServices, TwoScenesSideBySideAnswerOnlyForThemselves) {
  auto near = SceneWithWallAt(5);
  auto far = SceneWithWallAt(20);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(*near, {0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 4.5f, 0.05f);
  EXPECT_EQ(&hit.collider->gameObject(), near->Find("/Wall"));
  ASSERT_TRUE(Physics::Raycast(*far, {0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 19.5f, 0.05f);
  EXPECT_EQ(&hit.collider->gameObject(), far->Find("/Wall"));

  ASSERT_NE(Camera::main(*near), nullptr);
  EXPECT_EQ(&Camera::main(*near)->gameObject(), near->Find("/Eye"));
  EXPECT_EQ(&Camera::main(*far)->gameObject(), far->Find("/Eye"));
  EXPECT_EQ(Camera::all(*near).size(), 1u);

  near->input().keysPressed[static_cast<std::size_t>(Key::M)] = true;
  EXPECT_TRUE(GetKeyDown(*near, Key::M));
  EXPECT_FALSE(GetKeyDown(*far, Key::M));

  // Stepping one scene leaves the other's clock alone.
  for (int i = 0; i < 30; ++i) near->Frame(kFrame);
  EXPECT_GT(near->time(), far->time());
}

TEST(SceneServices, ASingletonsInstanceEndsWithItsScene) {
  auto first = SceneWithWallAt(5);
  ASSERT_TRUE(LoneSingleton::Instance);
  EXPECT_EQ(&LoneSingleton::Instance->gameObject(), first->Find("/Single"));
  first.reset();
  EXPECT_FALSE(LoneSingleton::Instance) << "nothing of an ended scene is reachable";

  auto second = SceneWithWallAt(5);
  ASSERT_TRUE(LoneSingleton::Instance);
  EXPECT_EQ(&LoneSingleton::Instance->gameObject(), second->Find("/Single"));
}

}  // namespace
}  // namespace fp::test
