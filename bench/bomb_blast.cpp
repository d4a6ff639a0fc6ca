// One explosion among 200 bodies and 50 ragdoll limbs that sets off a chain of 10 bombs,
// against a frame of the same scene without it. Each iteration builds the scene afresh (not
// timed), lets it settle for a frame, then times one frame of 50 Hz: with the blast called
// just before it, or without.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/ragdoll/ragdoll.h"
#include "platform/animation/animation.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/world.h"
#include "weapons/bombs/explode_me.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr float kStep = 0.02f;
constexpr int kLayer = 10;

struct Scene {
  std::unique_ptr<engine::World> world;
  ExplodeMe* first = nullptr;
};

ExplodeMe* Bomb(engine::World& w, const Vec3& at) {
  SceneObject* o = w.CreateObject("Bomb");
  o->SetLayer(kLayer);
  o->SetPosition(at);
  o->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  o->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
  auto* bomb = o->AddComponent<ExplodeMe>();
  bomb->affectOthers = true;
  bomb->detonateBombs = true;
  bomb->radius = 6.0f;
  bomb->layerCheck = 1 << kLayer;
  bomb->layerCheckParts = 1 << kLayer;
  return bomb;
}

Scene Build() {
  Scene s;
  s.world = std::make_unique<engine::World>();
  engine::World& w = *s.world;
  w.SetFixedDeltaTime(kStep);
  SceneObject* ground = w.CreateObject("Ground");
  ground->SetPosition(Vec3(0.0f, -0.5f, 25.0f));
  ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(40.0f, 1.0f, 60.0f));
  // 200 boxes around the row of bombs.
  for (int i = 0; i < 200; ++i) {
    SceneObject* o = w.CreateObject("Box");
    o->SetLayer(kLayer);
    o->SetPosition(Vec3(float(i % 10) * 1.2f - 6.0f, 0.5f, float(i / 10) * 2.5f));
    o->AddComponent<engine::PhysicsBody>();
    o->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f));
  }
  // 10 enemies of 5 limbs each.
  for (int e = 0; e < 10; ++e) {
    SceneObject* root = w.CreateObject("Enemy");
    root->SetTag("Enemy");
    root->SetPosition(Vec3(8.0f, 0.0f, float(e) * 5.0f));
    root->SetActive(false);
    SceneObject* rig = w.CreateObject("Rig", root);
    root->AddComponent<engine::AnimationController>();
    auto* ragdoll = root->AddComponent<RagdollScript>();
    ragdoll->mRagDollType = RagDollType::Enemy;
    ragdoll->parentRagdoll = rig;
    for (int l = 0; l < 5; ++l) {
      SceneObject* limb = w.CreateObject("Limb" + std::to_string(l), rig);
      limb->SetLayer(kLayer);
      limb->SetLocalPosition(Vec3(0.0f, 0.4f + 0.4f * float(l), 0.0f));
      limb->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
      limb->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
      limb->AddComponent<HelperRagdollRef>()->RagDollScrRef = ragdoll;
    }
    root->SetActive(true);
  }
  // The chain: each bomb within the last one's radius.
  for (int b = 0; b < 10; ++b) {
    ExplodeMe* bomb = Bomb(w, Vec3(4.0f, 0.5f, float(b) * 5.0f));
    if (b == 0) s.first = bomb;
  }
  w.Frame(kStep);
  return s;
}

void BM_FrameWithBlast(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  for (auto _ : state) {
    state.PauseTiming();
    Scene s = Build();
    state.ResumeTiming();
    s.first->Explode(false);
    s.world->Frame(kStep);
    state.PauseTiming();
    if (!s.first->HasExploded()) state.SkipWithError("the blast did not happen");
    s.world.reset();
    state.ResumeTiming();
  }
}

void BM_FrameWithoutBlast(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  for (auto _ : state) {
    state.PauseTiming();
    Scene s = Build();
    state.ResumeTiming();
    s.world->Frame(kStep);
    state.PauseTiming();
    s.world.reset();
    state.ResumeTiming();
  }
}

// Side by side in one run: the ratio of the two is the blast's cost in frames.
BENCHMARK(BM_FrameWithoutBlast)->Unit(benchmark::kMicrosecond)->Iterations(60);
BENCHMARK(BM_FrameWithBlast)->Unit(benchmark::kMicrosecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
