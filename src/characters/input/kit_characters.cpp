/*
 * Drives two kinds of character from game events and the kit input: one walks to a given point and
 * loses health when enemies touch it, the other follows the stick. Both pass their shoot, jump and
 * dash presses to ReadButtons after their own movement work of the frame. The walker moves its
 * object directly in OnUpdate, while the stick character keeps the stick in _inputs and moves its
 * body in the physics step. Section events switch them between acting and standing still, and the
 * body and health references are filled in OnFirstFrame.
 */
#include "characters/input/kit_characters.h"

#include <algorithm>
#include <cmath>

#include "characters/control/drag_throw.h"
#include "characters/duel/duel_characters.h"
#include "characters/input/health.h"
#include "characters/input/input_manager.h"
#include "hud/praise/praise.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

using engine::Vec3;
using Korvani::Tools::InputManager;
namespace names = GameEventNames;

namespace {

// Turns the object's forward towards `target` by at most `maxRadians`.
void TurnTowards(engine::SceneObject& self, const engine::SceneObject& target, float maxRadians) {
  // Two objects at the same spot give no direction to look along, so the rotation stays as it is.
  const Vec3 direction = target.Position() - self.Position();
  if (engine::Magnitude(direction) < engine::kEpsilon) return;
  // The limit comes in radians and is converted to degrees here: 2 rad/s over a 0.02 s frame is
  // 0.04 rad, about 2.3 degrees.
  self.SetRotation(engine::RotateTowards(self.Rotation(), engine::LookRotation(direction),
                                         glm::degrees(maxRadians)));
}

// The instance of the level being played: another level's, switched off with its level, is
// left as it is (nothing of this level would switch it back).
template <class T>
T* LiveInstance() {
  T* t = T::TryInstance();
  return t != nullptr && t->Owner().ActiveInHierarchy() ? t : nullptr;
}

// The drag-throw hand, when the level has one, is off between a win and the next start.
void SetHandDisabled(bool disabled) {
  if (TouchAndDrag* hand = LiveInstance<TouchAndDrag>()) hand->ControlDisabled = disabled;
}

}  // namespace

// Each button is tested on its own, so one frame may shoot, jump and dash together. A missing
// animator or body skips just the moves that need it. Call it once per frame and character: a
// second call in the same frame would add the pushes twice.
void ReadButtons(const ButtonMoves& m) {
  InputManager* input = InputManager::Instance();
  if (input == nullptr) return;
  if (input->ShootButton.IsDown() && m.anim != nullptr) m.anim->SetTrigger("ShootBall");
  if (input->JumpButton.IsDown() && m.grounded && m.body != nullptr) {
    // Without downward gravity there is no height to reach.
    const float speed =
        std::sqrt(std::max(0.0f, -2.0f * engine::Physics::Gravity().y * m.jumpHeight));
    // The launch speed is the square root of 2 * gravity * height: gravity of -9.81 and a height
    // of 2 give about 6.26.
    m.body->AddForce(engine::kUp * speed, engine::ForceMode::VelocityChange);
  }
  if (input->DashButton.IsDown()) {
    engine::Log::Info(m.dashLog);
    const float dt = engine::Time::deltaTime();
    // A stopped clock gives no dash rather than a division by zero.
    if (m.body != nullptr && dt > 0.0f) {
      // The factor is ln(1 + dt * drag) / dt, close to the drag itself for short frames, so the
      // push makes up for what drag takes away. With distance 5, drag 8 and dt 0.02 it is about
      // 7.4, a push of about 37. A body without drag gets a factor of zero and does not dash.
      Vec3 dash =
          m.self.Forward() * m.dashDistance * std::log(1.0f / (dt * m.body->Drag() + 1.0f)) / -dt;
      dash.y = 0.0f;
      m.body->AddForce(dash, engine::ForceMode::VelocityChange);
    }
  }
}

namespace {

void SetBool(const engine::Ref<engine::AnimationController>& anim, const char* name, bool v) {
  if (engine::AnimationController* a = anim.Get()) a->SetBool(name, v);
}

engine::SceneObject* FirstChild(const engine::SceneObject& o) {
  return o.ChildCount() > 0 ? o.Child(0) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Walking player

AutoMovePlayer::AutoMovePlayer() {
  ListenTo<MMGameEvent>(this);
  // A function-local static is initialised once, so the first player constructed registers the
  // operations and later ones skip it.
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void AutoMovePlayer::RegisterOperations() {
  engine::RegisterOperation("SetDeath", &AutoMovePlayer::SetDeath);
  engine::RegisterOperation("LookAtMe", &AutoMovePlayer::LookAtMe);
  engine::RegisterOperation("SetTarget", &AutoMovePlayer::SetTarget);
  engine::RegisterOperation("TakeDamange", &AutoMovePlayer::TakeDamange);
}

void AutoMovePlayer::OnFirstFrame() {
  _body = GetComponent<engine::PhysicsBody>();
  _groundChecker = FirstChild(Owner());
  localTrans = OwnerPtr();
  _health = GetComponent<Korvani::Tools::Health>();
}

void AutoMovePlayer::OnUpdate() {
  if (isDeath) return;
  Walk();
  ReadButtons({CharAnim.Get(), _body.Get(), Owner(), JumpHeight, _isGrounded, DashDistance,
               "OPPONENT: Character is Dashing"});
}

void AutoMovePlayer::Walk() {
  // Returning here also leaves the kinematic state alone, so what SectionCompleted sets holds
  // until a new target is given.
  if (target == zeroV3) return;
  engine::SceneObject& self = Owner();
  // The target is kept after arrival, so a body pushed more than 0.1 away walks back to it.
  moving = engine::Distance(self.Position(), target) > 0.1f;
  if (moving) {
    const float dt = engine::Time::deltaTime();
    self.SetPosition(engine::MoveTowards(self.Position(), target, Speed * dt));
    if (const engine::SceneObject* look = LookAtTrans.Get()) TurnTowards(self, *look, 2.0f * dt);
  } else {
    LookAtTrans.Reset();
  }
  // Physics must not push the body while the walk sets its position. It becomes dynamic again in
  // the first frame that starts within 0.1 of the target.
  if (engine::PhysicsBody* body = _body.Get()) body->SetKinematic(moving);
}

void AutoMovePlayer::SetTarget(const Vec3& pos) {
  engine::ValueTween::RotateEuler(Owner(), Vec3(pos.x, pos.y, 0.0f), 1.0f);
  target = pos;
}

void AutoMovePlayer::OnContactEnter(const engine::Contact& contact) {
  if (isDeath) return;
  const engine::SceneObject* other = contact.gameObject.Get();
  if (other == nullptr || !other->CompareTag("Enemy")) return;
  engine::Log::Info(engine::Format("<Color=Blue>Attacked by: {0} </Color>", other->Name()));
  TakeDamange(1, true);
}

// Applies the damage first and then looks at the health left: at zero or below the game is over,
// otherwise the amount floats up in red, such as "-1" for an enemy's touch. Without a health
// component nothing happens, not even the text.
void AutoMovePlayer::TakeDamange(int dmgAmount, bool withAnim) {
  Korvani::Tools::Health* health = _health.Get();
  if (health == nullptr) return;
  if (withAnim) {
    health->Damage(dmgAmount, &Owner(), 1.0f, 0.0f, true);
  } else {
    health->Damage(dmgAmount, &Owner(), true);
  }
  if (health->CurrentHealth <= 0) {
    MMGameEvent::Trigger(names::GameOver, "Player");
    isDeath = true;
    // The swipe-driven player of the duel shares this death, if one is active in the level.
    if (PlayerSwipeMove* duel = LiveInstance<PlayerSwipeMove>()) duel->isDeath = true;
  } else if (FloatingTextManager* texts = FloatingTextManager::TryInstance()) {
    texts->DoFloatingUI(engine::Format("-{0}", dmgAmount), engine::Color(1, 0, 0, 1), false);
  }
}

void AutoMovePlayer::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionPrepare) {
    // Health is restored here, but isDeath stays set until SectionStart, so a dead player does not
    // walk or answer buttons in between.
    if (Korvani::Tools::Health* health = _health.Get()) health->Revive();
  } else if (n == names::SectionCompleted) {
    moving = false;
    target = zeroV3;
    if (engine::PhysicsBody* body = _body.Get()) {
      body->SetKinematic(true);
      body->SetDetectCollisions(true);
    }
    SetHandDisabled(true);
  } else if (n == names::SectionStart) {
    isDeath = false;
    SetHandDisabled(false);
  }
}

// ---------------------------------------------------------------------------------------------
// Stick-driven character

PhysicsBodyCharacter::PhysicsBodyCharacter() {
  ListenTo<MMGameEvent>(this);
}

void PhysicsBodyCharacter::OnFirstFrame() {
  _body = GetComponent<engine::PhysicsBody>();
  _groundChecker = FirstChild(Owner());
  localTrans = OwnerPtr();
  // The character stands still until SectionStart clears this.
  stopMoving = true;
}

void PhysicsBodyCharacter::OnUpdate() {
  engine::PhysicsBody* body = _body.Get();
  if (stopMoving) {
    _inputs = zeroV3;
    if (body != nullptr) body->SetVelocity(zeroV3);
    return;
  }
  const InputManager* input = InputManager::Instance();
  const engine::Vec2 stick = input != nullptr ? input->PrimaryMovement() : engine::Vec2(0.0f);
  _inputs = Vec3(stick.x, 0.0f, stick.y);
  if (const engine::SceneObject* cam = CamTrans.Get(); CameraBased && cam != nullptr) {
    const float length = engine::Magnitude(_inputs);
    Vec3 turned = cam->TransformDirection(_inputs);
    turned.y = 0.0f;
    // Flattening shortens the vector when the camera is tilted, so the stick's own length is put
    // back. With the camera pitched 60 degrees down, a full push forward flattens to 0.5 and is
    // restored to 1.
    _inputs = engine::Normalized(turned) * length;
  }
  if (_inputs == zeroV3) {
    SetBool(CharAnim, "Running", false);
    if (body != nullptr) body->SetVelocity(zeroV3);
  } else {
    if (const engine::SceneObject* look = LookAtTrans.Get()) {
      TurnTowards(Owner(), *look, LookAtSpeed * engine::Time::deltaTime());
    }
    SetBool(CharAnim, "Running", true);
  }
  ReadButtons({CharAnim.Get(), body, Owner(), JumpHeight, _isGrounded, DashDistance,
               "Character is Dashing"});
}

void PhysicsBodyCharacter::OnPhysicsStep() {
  engine::PhysicsBody* body = _body.Get();
  // _inputs is the stick as the last OnUpdate left it; it is zero while stopMoving holds, which
  // keeps this step idle too.
  if (body == nullptr || _inputs == zeroV3) return;
  const float step = engine::Time::fixedDeltaTime();
  if (rgbMoveType == RGBMoveType::RGBMovePos) {
    body->MovePosition(body->Position() + _inputs * Speed * step);
  } else {
    body->SetVelocity(Owner().Forward() * Speed * step);
  }
}

void PhysicsBodyCharacter::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionStart) {
    // Only a GameOver carrying "Player" stops this character; one that names somebody else leaves
    // it running.
    stopMoving = false;
  } else if ((n == names::GameOver && e.EventValue == "Player") || n == names::SectionCompleted) {
    stopMoving = true;
  }
}
