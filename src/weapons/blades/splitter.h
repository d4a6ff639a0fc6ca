#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/mesh/mesh_slicer.h"
#include "platform/render/material.h"
#include "platform/routine.h"

// Told through the event bus whenever an object has been cut: its name and the triangle
// counts of its two halves (0 for a half that was not made).
struct ObjectCutEvent {
  std::string name;
  std::size_t lowerTriangles = 0;
  std::size_t upperTriangles = 0;
};

// A slicing result turned into finished half objects that take the cut object's place,
// materials and colour.
class SlicedHull {
 public:
  explicit SlicedHull(engine::SliceResult result) : result_(std::move(result)) {}

  // Slices the object's mesh by a world plane; nothing when the plane misses it or the
  // object has no mesh.
  static std::optional<SlicedHull> Slice(const engine::SceneObject& object,
                                         const engine::Vec3& point, const engine::Vec3& normal);

  const std::shared_ptr<engine::Mesh>& UpperHull() const { return result_.upper; }
  const std::shared_ptr<engine::Mesh>& LowerHull() const { return result_.lower; }

  // The plain builders: a new object "Upper_Hull" / "Lower_Hull" drawing that half (none when
  // it is missing).
  engine::SceneObject* CreateUpperHull() const;
  engine::SceneObject* CreateLowerHull() const;
  // The half placed at the cut object's world pose (under its parent with keepParent), with
  // its materials, plus the cross-section material when the cut added a face, and its colour.
  engine::SceneObject* CreateUpperHull(const engine::SceneObject& cut,
                                       const engine::MaterialPtr& crossSectionMat,
                                       bool keepParent) const;
  engine::SceneObject* CreateLowerHull(const engine::SceneObject& cut,
                                       const engine::MaterialPtr& crossSectionMat,
                                       bool keepParent) const;

 private:
  engine::SceneObject* Build(const std::shared_ptr<engine::Mesh>& mesh, const char* name) const;
  engine::SceneObject* Place(engine::SceneObject* piece, const engine::SceneObject& cut,
                             const engine::MaterialPtr& crossSectionMat, bool keepParent) const;

  engine::SliceResult result_;
};

// Cuts objects by the plane through its position with its up axis as normal: on request
// (blades, saws), or on its own every physics step for everything inside its box.
class SplitterTrevok : public engine::ScriptComponent {
 public:
  engine::MaterialPtr cross;
  int m_LayerMask = 0;
  bool m_AutoCutting = false;
  float UpForce = 50.0f;
  float Radius = 10.0f;
  float Force = 100.0f;
  engine::Ref<engine::SceneObject> localTrans;

  // Whether the object was cut or is going: a second cut in the same step would leave
  // duplicate halves.
  static bool AlreadyCut(const engine::SceneObject& object);

  void CutGameObjet(engine::SceneObject* goToCut, const engine::MaterialPtr& cutMaterial);
  void MyCollisions();
  engine::TimedRoutine DelayedRemove(engine::Ref<engine::SceneObject> goToDestroy, float delay);

  void OnFirstFrame() override;
  void OnPhysicsStep() override;

 private:
  std::optional<SlicedHull> SliceWithPlane(const engine::SceneObject& object) const;
  static void ReportCut(const engine::SceneObject& cut, const engine::SceneObject* lower,
                        const engine::SceneObject* upper);
};
