#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/registry.h"
#include "support/test_world.h"

namespace {

using engine::Primitive;
using engine::Vec3;

TEST(PrimitiveTest, ShapesAreValidClosedAndSized) {
  struct Case {
    Primitive shape;
    Vec3 size;
  };
  const Case cases[] = {
      {Primitive::Box, Vec3(1.0f)},        {Primitive::Sphere, Vec3(1.0f)},
      {Primitive::Capsule, Vec3(1, 2, 1)}, {Primitive::Cylinder, Vec3(1, 2, 1)},
      {Primitive::Plane, Vec3(10, 0, 10)}, {Primitive::Quad, Vec3(1, 1, 0)},
  };
  for (const Case& c : cases) {
    const engine::MeshPtr mesh = engine::GetPrimitive(c.shape);
    SCOPED_TRACE(mesh->name);
    EXPECT_TRUE(mesh->IsValid());
    ASSERT_EQ(mesh->subMeshes.size(), 1u);
    EXPECT_GT(mesh->subMeshes[0].size(), 0u);
    EXPECT_EQ(mesh->normals.size(), mesh->VertexCount());
    EXPECT_EQ(mesh->tangents.size(), mesh->VertexCount());
    const engine::Bounds b = mesh->ComputeBounds();
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(b.Size()[axis], c.size[axis], 1e-4f);
    EXPECT_NEAR(glm::length(b.Center()), 0.0f, 1e-4f);
    for (const Vec3& n : mesh->normals)
      EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    EXPECT_EQ(engine::GetPrimitive(c.shape), mesh);  // built once, shared
  }
  engine::Mesh broken = *engine::GetPrimitive(Primitive::Quad);
  broken.subMeshes[0].push_back(99);
  EXPECT_FALSE(broken.IsValid());
}

TEST(MeshFilterTest, BoundsFollowTheMeshItHolds) {
  TestWorld tw;
  engine::SceneObject* o = tw->CreateObject("Filtered");
  auto* filter = o->AddComponent<engine::MeshFilter>();
  for (Primitive shape : {Primitive::Sphere, Primitive::Box, Primitive::Plane}) {
    const engine::MeshPtr mesh = engine::GetPrimitive(shape);
    filter->SetSharedMesh(mesh);
    EXPECT_EQ(filter->LocalBounds().min, mesh->ComputeBounds().min) << mesh->name;
    EXPECT_EQ(filter->LocalBounds().max, mesh->ComputeBounds().max) << mesh->name;
  }
  // A copy of a shared shape, moved: its own positions count, not the shape it came from.
  auto moved = std::make_shared<engine::Mesh>(*engine::GetPrimitive(Primitive::Box));
  for (Vec3& p : moved->positions)
    p += Vec3(5.0f, 0.0f, 0.0f);
  filter->SetSharedMesh(moved);
  EXPECT_EQ(filter->LocalBounds().Center(), Vec3(5.0f, 0.0f, 0.0f));
  filter->SetSharedMesh(nullptr);
  EXPECT_EQ(filter->LocalBounds().Size(), Vec3(0.0f));
}

// Reports what it is told.
class VisibilityProbe : public engine::ScriptComponent {
 public:
  explicit VisibilityProbe(std::vector<std::string>* log) : log_(log) {}
  void OnBecameVisible() override { log_->push_back(Owner().Name() + ":visible"); }
  void OnBecameInvisible() override { log_->push_back(Owner().Name() + ":invisible"); }

 private:
  std::vector<std::string>* log_;
};

// Reports its object coming into view, and puts a probe on another object then.
class Recruiter : public engine::ScriptComponent {
 public:
  Recruiter(std::vector<std::string>* log, engine::SceneObject* other) : log_(log), other_(other) {}
  void OnBecameVisible() override {
    log_->push_back(Owner().Name() + ":visible");
    other_->AddComponent<VisibilityProbe>(log_);
  }

 private:
  std::vector<std::string>* log_;
  engine::SceneObject* other_;
};

// A main camera at the origin looking along +Z.
engine::SceneObject* AddMainCamera(TestWorld& tw) {
  engine::SceneObject* cam = tw->CreateObject("Cam");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  return cam;
}

// A drawn unit box; with a log, a probe on it hears of its visibility.
engine::SceneObject* AddBox(TestWorld& tw, const char* name, Vec3 at,
                            std::vector<std::string>* log) {
  engine::SceneObject* o = tw->CreateObject(name);
  o->SetPosition(at);
  o->AddComponent<engine::MeshFilter>(engine::GetPrimitive(Primitive::Box));
  o->AddComponent<engine::MeshRenderer>();
  if (log != nullptr) o->AddComponent<VisibilityProbe>(log);
  return o;
}

TEST(MeshRendererTest, VisibilityFollowsTheMainCameraViewVolume) {
  TestWorld tw;
  std::vector<std::string> log;
  engine::SceneObject* cam = AddMainCamera(tw);
  auto box = [&](const char* name, Vec3 at) { return AddBox(tw, name, at, &log); };
  engine::SceneObject* ahead = box("Ahead", Vec3(0, 0, 10));
  box("Behind", Vec3(0, 0, -10));
  box("FarSide", Vec3(100, 0, 10));
  // Just outside the left edge of the view, but its half-width reaches in.
  box("Edge", Vec3(-(std::tan(glm::radians(30.0f)) * (1080.0f / 1920.0f) * 10.0f + 0.4f), 0, 10));
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Ahead:visible", "Edge:visible"}));
  EXPECT_TRUE(ahead->GetComponent<engine::MeshRenderer>()->IsVisible());

  log.clear();
  ahead->SetPosition(Vec3(0, 0, 2000));  // past the far plane
  tw.Step();
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Ahead:invisible"}));

  log.clear();
  cam->SetActive(false);  // no main camera: nothing is seen
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Edge:invisible"}));
}

TEST(MeshRendererTest, UnheardRenderersAreTestedOnceTheWorldIsDrawn) {
  TestWorld tw;
  std::vector<std::string> log;
  AddMainCamera(tw);
  auto* plain = AddBox(tw, "Plain", Vec3(0, 0, 10), nullptr)->GetComponent<engine::MeshRenderer>();
  auto* heard = AddBox(tw, "Heard", Vec3(0, 0, 10), &log)->GetComponent<engine::MeshRenderer>();
  tw.Step();
  // Nothing draws the world and nothing on Plain hears of it: it is left out.
  EXPECT_FALSE(plain->IsVisible());
  EXPECT_TRUE(heard->IsVisible());
  EXPECT_EQ(log, (std::vector<std::string>{"Heard:visible"}));

  engine::RenderRegistry::Find()->MarkDrawn();  // a backend draws it: up to date at once
  EXPECT_TRUE(plain->IsVisible());
  plain->Owner().SetPosition(Vec3(0, 0, -10));
  tw.Step();
  EXPECT_FALSE(plain->IsVisible());
  EXPECT_TRUE(heard->IsVisible());
  EXPECT_EQ(log, (std::vector<std::string>{"Heard:visible"}));

  // Back in view: a listener that joined meanwhile hears of it.
  log.clear();
  plain->Owner().SetPosition(Vec3(0, 0, 10));
  plain->Owner().AddComponent<VisibilityProbe>(&log);
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Plain:visible"}));
}

TEST(MeshRendererTest, ListenersThatComeAndGoDecideWhetherAnUndrawnRendererIsTested) {
  // An object counts its components that hear of visibility as they are added and destroyed.
  TestWorld tw;
  std::vector<std::string> log;
  AddMainCamera(tw);
  engine::SceneObject* box = AddBox(tw, "Box", Vec3(0, 0, 10), nullptr);
  auto* renderer = box->GetComponent<engine::MeshRenderer>();
  tw.Step();
  EXPECT_FALSE(box->HearsVisibility());
  EXPECT_FALSE(renderer->IsVisible());
  auto* first = box->AddComponent<VisibilityProbe>(&log);
  box->AddComponent<VisibilityProbe>(&log);
  EXPECT_TRUE(box->HearsVisibility());
  tw.Step();
  EXPECT_TRUE(renderer->IsVisible());
  EXPECT_EQ(log, (std::vector<std::string>{"Box:visible", "Box:visible"}));
  tw->Destroy(first);
  tw.Step();
  EXPECT_TRUE(box->HearsVisibility());  // one is left
  for (auto* probe : box->GetComponents<VisibilityProbe>())
    tw->Destroy(probe);
  tw.Step();  // destroyed at the end of the frame, after its pass
  EXPECT_FALSE(box->HearsVisibility());
  tw.Step();
  EXPECT_FALSE(renderer->IsVisible());  // left out again: nothing hears of it
}

TEST(MeshRendererTest, AListenerAddedDuringThePassIsHeardInThatPass) {
  // Passes skip to the renderers that were heard; a callback that gives a later object a
  // listener makes the rest of that pass go one by one again.
  TestWorld tw;
  std::vector<std::string> log;
  AddMainCamera(tw);
  engine::SceneObject* a = AddBox(tw, "A", Vec3(0, 0, -10), nullptr);
  engine::SceneObject* b = AddBox(tw, "B", Vec3(0, 0, 10), nullptr);
  AddBox(tw, "C", Vec3(0, 0, 10), &log);
  a->AddComponent<Recruiter>(&log, b);
  tw.Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"C:visible"}));
  EXPECT_FALSE(b->GetComponent<engine::MeshRenderer>()->IsVisible());
  log.clear();
  a->SetPosition(Vec3(0, 0, 20));
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"A:visible", "B:visible"}));
}

}  // namespace
