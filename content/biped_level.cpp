#include "content/biped_level.h"

#include "characters/biped/biped.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "platform/physics/physics.h"
#include "platform/world.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr engine::Color kBipedColour{0.95f, 0.55f, 0.15f};
constexpr engine::Color kLimbColour{0.25f, 0.3f, 0.4f};

// One part of the biped: its joint's anchor (the object), its box below the anchor, its mass,
// the part it hangs from (-1: the world) and its joint's drive.
struct PartRow {
  const char* name;
  Vec3 anchor;
  Vec3 centre;
  Vec3 size;
  float mass;
  int connected;
  engine::JointDrive drive;
};

constexpr engine::JointDrive kTrunk{400.0f, 30.0f};
constexpr engine::JointDrive kLeg{400.0f, 20.0f};
constexpr engine::JointDrive kFoot{200.0f, 10.0f};

// In the order `Example` reads them.
const PartRow kParts[] = {
    {"Chest", {0.0f, 1.15f, 0.0f}, {0.0f, 0.3f, 0.0f}, {0.5f, 0.5f, 0.28f}, 3.0f, 1, kTrunk},
    {"Pelvis", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.44f, 0.3f, 0.26f}, 4.0f, -1, {}},
    {"ArmR", {0.33f, 1.6f, 0.0f}, {0.0f, -0.28f, 0.0f}, {0.12f, 0.56f, 0.12f}, 1.0f, 0, {}},
    {"ArmL", {-0.33f, 1.6f, 0.0f}, {0.0f, -0.28f, 0.0f}, {0.12f, 0.56f, 0.12f}, 1.0f, 0, {}},
    {"ThighR", {0.12f, 0.88f, 0.0f}, {0.0f, -0.22f, 0.0f}, {0.16f, 0.44f, 0.16f}, 1.5f, 1, kLeg},
    {"ShinR", {0.12f, 0.44f, 0.0f}, {0.0f, -0.19f, 0.0f}, {0.14f, 0.38f, 0.14f}, 1.2f, 4, kLeg},
    {"FootR", {0.12f, 0.06f, 0.0f}, {0.0f, -0.02f, 0.06f}, {0.16f, 0.08f, 0.3f}, 0.6f, 5, kFoot},
    {"ThighL", {-0.12f, 0.88f, 0.0f}, {0.0f, -0.22f, 0.0f}, {0.16f, 0.44f, 0.16f}, 1.5f, 1, kLeg},
    {"ShinL", {-0.12f, 0.44f, 0.0f}, {0.0f, -0.19f, 0.0f}, {0.14f, 0.38f, 0.14f}, 1.2f, 7, kLeg},
    {"FootL", {-0.12f, 0.06f, 0.0f}, {0.0f, -0.02f, 0.06f}, {0.16f, 0.08f, 0.3f}, 0.6f, 8, kFoot},
};

}  // namespace

Example* AuthorBiped(SceneObject& parent, const Vec3& local) {
  SceneObject* root = Child(parent, "Biped", local);
  // Built switched off, so that the biped reads its parts when it is switched on.
  root->SetActive(false);
  auto* biped = root->AddComponent<Example>();
  biped->TouchForce = 60.0f;
  biped->TimeStep = 0.1f;
  biped->FallFactor = 0.3f;
  for (const PartRow& row : kParts) {
    SceneObject* part = Child(*root, row.name, row.anchor);
    auto* box = part->AddComponent<engine::BoxCollider>();
    box->SetSize(row.size);
    box->SetCenter(row.centre);
    AddModel(*part, engine::Primitive::Box,
             row.connected == -1 || row.connected == 1 ? kBipedColour : kLimbColour, row.size,
             row.centre);
    auto* body = part->AddComponent<engine::PhysicsBody>();
    body->SetMass(row.mass);
    biped->PlayerParts.emplace_back(part);
    biped->JoinRigibodies.emplace_back(body);
  }
  for (std::size_t i = 0; i < std::size(kParts); ++i) {
    const PartRow& row = kParts[i];
    auto* joint = biped->PlayerParts[i]->AddComponent<engine::ConfigurableJoint>();
    if (row.connected >= 0) {
      joint->SetConnectedBody(biped->JoinRigibodies[static_cast<std::size_t>(row.connected)].Get());
    } else {
      joint->SetLinearMotion(engine::JointMotion::Free);
    }
    joint->SetAngularXDrive(row.drive);
    joint->SetAngularYZDrive(row.drive);
    biped->JointParts.emplace_back(joint);
  }
  biped->PlayerParts[0]->SetTag("Player");
  SceneObject* marker = Child(*root, "CentreOfMass");
  AddModel(*marker, engine::Primitive::Sphere, engine::Color(1.0f, 0.2f, 0.2f), Vec3(0.1f));
  biped->PlayerParts.emplace_back(marker);
  // The pushes: on the lower body, forward.
  auto* push = biped->PlayerParts[1]->AddComponent<engine::ConstantForce>();
  push->force = Vec3(0.0f, 0.0f, 30.0f);
  push->SetEnabled(false);
  biped->ConstantForces.emplace_back(push);
  root->SetActive(true);
  return biped;
}

}  // namespace content
