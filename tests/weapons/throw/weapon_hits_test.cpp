#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "characters/ragdoll/ragdoll.h"
#include "support/test_world.h"
#include "weapons/throw/weapon_hits.h"

namespace {

using engine::SceneObject;

// Level > Crowd > Enemy > Hips > Spine (the limb hit), with a ragdoll on some of them; a
// sibling branch Level > Other holds one too. The hit goes to the ragdoll nearest the root on
// the limb's way up among the objects a walk from the root reaches, as hierarchy order has it.
TEST(WeaponHits, TheRagdollNearestTheRootAboveTheLimbIsHit) {
  struct Case {
    const char* what;
    std::vector<std::string> ragdolls;
    const char* inactive;  // an object switched off, or null
    const char* hit;       // the object whose ragdoll is hit, or null
  };
  const std::vector<Case> cases = {
      {"one on the character", {"Enemy", "Other"}, nullptr, "Enemy"},
      {"the one nearer the root wins", {"Hips", "Crowd", "Spine"}, nullptr, "Crowd"},
      {"one on the limb itself", {"Spine"}, nullptr, "Spine"},
      {"none on the way up", {"Other"}, nullptr, nullptr},
      {"an inactive object hides the limb", {"Enemy"}, "Crowd", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld tw;
    std::map<std::string, SceneObject*> at;
    at["Level"] = tw->CreateObject("Level");
    const std::vector<std::pair<const char*, const char*>> tree = {
        {"Crowd", "Level"}, {"Enemy", "Crowd"}, {"Hips", "Enemy"},
        {"Spine", "Hips"},  {"Other", "Level"}, {"Shooter", nullptr}};
    for (const auto& [name, parent] : tree) {
      at[name] = tw->CreateObject(name, parent != nullptr ? at[parent] : nullptr);
    }
    SceneObject* shooter = at["Shooter"];
    std::vector<RagdollScript*> ragdolls;
    for (const std::string& name : c.ragdolls) {
      ragdolls.push_back(at[name]->AddComponent<RagdollScript>());
    }
    if (c.inactive != nullptr) at[c.inactive]->SetActive(false);

    EXPECT_EQ(weapon_hits::HitRagdollAbove(*at["Spine"], *shooter), c.hit != nullptr);
    for (RagdollScript* r : ragdolls) {
      const bool hit = c.hit != nullptr && r->Owner().Name() == c.hit;
      EXPECT_EQ(r->shooter.Get() == shooter, hit) << r->Owner().Name();
    }
  }
}

}  // namespace
