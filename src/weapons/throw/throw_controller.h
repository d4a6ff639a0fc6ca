#pragma once

#include "flow/game_events.h"
#include "platform/feedback.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"

namespace engine {
class AnimationController;
class WorldTextLabel;
}  // namespace engine
class ProjectileArc;
class WeaponScript;

// The thrower of the throw-and-recall sections, on the character's root: keeps a weapon in
// the hand, aims it by touch (player) or throws it on a random rhythm (computer), launches it,
// arms a fresh one, and takes the weapon back in hand at the end of a recall. The animation's
// events call WeaponThrow, WeaponCatch, WeaponStuck, WeaponNoHold and WaitForReady by name.
// Between sections it carries the character to the next one.
class ThrowController : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  enum class MovingTypePl { Teleport = 0, Run = 1 };

  ThrowController();

  MovingTypePl movingType = MovingTypePl::Teleport;
  float speedMove = 20.0f;
  engine::Ref<engine::AnimationController> animator;
  engine::Ref<engine::SceneObject> weapon;
  engine::Ref<engine::SceneObject> hand;
  engine::Ref<engine::WorldTextLabel> uiHitCnter;
  bool isAIController = false;
  bool DisableShooting = false;
  engine::Ref<engine::FeedbackPlayer> ThrowStartFB;
  engine::Ref<engine::FeedbackPlayer> ThrowFB;
  engine::Ref<engine::FeedbackPlayer> CatchFB;
  engine::Ref<engine::FeedbackPlayer> FeverModus;
  engine::Ref<engine::FeedbackPlayer> FeedBackSpawn;
  engine::Ref<engine::SceneObject> targetCursor;
  engine::Ref<ProjectileArc> projectileArc;
  float defaultFireAngle = 45.0f;
  engine::Ref<engine::SceneObject> dotStartPoit;
  engine::Ref<engine::SceneObject> targetPoint;
  engine::Ref<engine::SceneObject> curvePoint;
  engine::Vec3 origLocPos{0.0f};
  engine::Vec3 origLocRot{0.0f};

  engine::Ref<engine::SceneObject> rootTrans;
  engine::Vec3 rootTranStartPos{0.0f};
  engine::Ref<engine::PhysicsBody> weaponRb;
  engine::Ref<WeaponScript> weaponScript;
  int weaponIdx = 0;
  bool hasWeapon = true;
  bool notReady = true;
  bool IsDead = false;
  bool pulling = false;
  bool isDragging = false;
  float returnTime = 0.0f;
  bool runNow = false;
  engine::Vec3 newStartPos{0.0f};
  engine::Vec3 newCurvePoint{0.0f};
  engine::Vec3 nextPos{0.0f};
  engine::Vec3 playerTransPos{0.0f, 0.0f, 5.0f};
  int hitScoreAI = 0;
  bool feverWeaponIsready = false;
  bool feverWeaponUsed = false;
  bool wonLevel = false;
  int startSection = 0;
  engine::Vec3 direction{0.0f};
  engine::Vec3 pullPosition{0.0f};
  engine::Touch curTouch;
  engine::Ref<engine::SceneObject> mCam;

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;
  virtual void InitializeFeedbacks();

  // Animation events.
  void WeaponThrow();
  void WeaponCatch();
  void WeaponStuck();
  void WeaponNoHold();
  engine::TimedRoutine WaitForReady(engine::Vec3 newPos, float timeToWait);

  // Called by the weapon's trigger and the crowd's spawn.
  void WeaponStartPull(bool hideModel);
  void IncreaseAIScore(int add);
  void InitValuesOnStart();

  static engine::Vec3 GetQuadraticCurvePoint(float t, const engine::Vec3& p0,
                                             const engine::Vec3& p1, const engine::Vec3& p2);
  static engine::Vec3 LerpByDistance(const engine::Vec3& A, const engine::Vec3& B, float x);
  static engine::Vec3 LerpByDistance2(const engine::Vec3& A, const engine::Vec3& B, float x);
  static float GetDistnace(const engine::Vec3& from, const engine::Vec3& to);

  // The animation events and the other bound operations, by name (done once, on creation).
  static void RegisterOperations();

 private:
  void InitWeapon(int idx, bool createNew, bool isFever);
  // At a new attempt: a thrower whose hand is empty gets a fresh weapon.
  void RearmIfDropped();
  engine::TimedRoutine CreateNewWeapon();
  engine::TimedRoutine DelayedStart(float delay);
  engine::TimedRoutine RandomTimedShootingRoutine();
  void RunStep();
  void AimStep();
  void MoveToNextSection(const MMGameEvent& e);
  void BossRun(const MMGameEvent& e);
  void StartMove();
  void UpdateSectionProgressBar();
  void ShowScore();
  int DrawWeaponIdx() const;
  void Play(const engine::Ref<engine::FeedbackPlayer>& feedback);
  void PlayAt(const engine::Ref<engine::FeedbackPlayer>& feedback, const engine::Vec3& at);

  void AnimTrigger(const char* name);
  void AnimBool(const char* name, bool value);
  void AnimEnabled(bool on);
};
