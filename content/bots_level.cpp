/*
 * Builds a level of one long road on which a runner gathers patrolling bots, passes a rival leader
 * with a crowd of its own and crosses a finish line. AddBotsLevel looks up the section pool and
 * the game manager, then hands the road and goal templates to OneSectionLevel. The runner and the
 * rival share AuthorLeader, which gives both the same formation, volume and counter. Bots and
 * leaders are switched off while they are put together and switched on once their references are
 * set; keep new wiring between those two steps.
 */
#include "content/bots_level.h"

#include <string>

#include "characters/bots/bots.h"
#include "characters/character.h"
#include "characters/runners/swerve.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/game_manager.h"
#include "flow/multi_object_pooler.h"
#include "hud/rankings/rankings.h"
#include "platform/animation/animation.h"
#include "platform/log.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "props/colour/set_color.h"
#include "props/reactions/event_reactions.h"

namespace content {
namespace {

using engine::Color;
using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;
using Anim = engine::AnimationController;

constexpr float kRoadLength = 64.0f;
constexpr float kRoadWidth = 14.0f;
constexpr float kFinishZ = 58.0f;
// Ties the checkpoint to the rival: the crown carries this name and the elimination event sends
// it. If the two differed, the event would name nobody on the road.
constexpr const char* kRivalName = "Rival";

constexpr Color kRoadColour{0.62f, 0.66f, 0.7f};
constexpr Color kRunnerColour{0.2f, 0.45f, 0.9f};
constexpr Color kBotColour{0.95f, 0.95f, 0.95f};
constexpr Color kRivalColour{0.55f, 0.25f, 0.75f};
constexpr Color kGuardColour{0.25f, 0.3f, 0.25f};
constexpr Color kBlockColour{0.85f, 0.3f, 0.2f};
constexpr Color kPadColour{0.95f, 0.8f, 0.2f};
constexpr Color kFinishColour{1.0f, 1.0f, 1.0f};

// A bot patrolling between two points across the road.
struct BotRow {
  const char* name;
  float z;
  // The bot stands at fromX and walks to toX first, so swapping the two turns its first leg round.
  float fromX, toX;
};
// Six bots wait ahead of the block at z = 30. The last two share the rival's span, x -5 to -1, and
// are only 0.3 and 0.6 off its line at z = 40. A bot's reach of 0.5 plus half the rival's depth,
// 0.3, makes 0.8, so they touch when they cross.
constexpr BotRow kBots[] = {
    {"Bot0", 9.0f, -2.5f, 2.5f},        {"Bot1", 11.0f, 2.5f, -2.5f},
    {"Bot2", 13.0f, -1.0f, 3.0f},       {"Bot3", 18.0f, 3.0f, -2.0f},
    {"Bot4", 20.0f, -2.5f, 2.5f},       {"Bot5", 22.0f, 1.0f, -3.0f},
    {"RivalBot0", 40.3f, -5.0f, -1.0f}, {"RivalBot1", 40.6f, -1.0f, -5.0f},
};
// Enough for the six bots before the block, with three places to spare.
constexpr int kLeaderSlots = 9;  // rows of three behind the leader
constexpr int kRivalSlots = 6;

engine::NavigationAgent* AddAgent(SceneObject& o, float speed) {
  auto* agent = o.AddComponent<engine::NavigationAgent>();
  agent->speed = speed;
  agent->acceleration = 6.0f;
  return agent;
}

Anim* AddBotAnimation(SceneObject& o) {
  auto* anim = o.AddComponent<Anim>();
  // Idle is the only state and no transition is added, so the three parameters can be set without
  // changing what plays.
  anim->AddState({"Idle", 1.0f, true, {}, {}});
  for (const char* b : {"Running", "Walking", "Idle"})
    anim->AddParameter(b, Anim::ParameterType::Bool);
  return anim;
}

std::vector<engine::Ref<SceneObject>> PatrolPoints(SceneObject& section, const std::string& name,
                                                   std::initializer_list<Vec3> points) {
  std::vector<engine::Ref<SceneObject>> out;
  int i = 0;
  for (const Vec3& p : points) {
    std::string label = name;
    label.append("Point").append(std::to_string(i++));
    // The points hang under the section and not under the walker; as its children they would move
    // along with it and never be reached. Names are numbered in walking order, such as Bot0Point0
    // and Bot0Point1.
    out.emplace_back(Child(section, label.c_str(), p));
  }
  return out;
}

void AuthorBot(SceneObject& section, const BotRow& row) {
  SceneObject* o = Child(section, row.name, Vec3(row.fromX, 0.0f, row.z));
  // Off until the last line of this function, so that AgentMove becomes active with its animation,
  // colour and patrol points already in place.
  o->SetActive(false);
  o->SetTag("Bot");
  auto* reach = o->AddComponent<engine::SphereCollider>();
  // The trigger spans heights 0.1 to 1.1, well within a leader's solid volume, which reaches from
  // 0 to 1.6.
  reach->SetRadius(0.5f);
  reach->SetCenter(Vec3(0.0f, 0.6f, 0.0f));
  reach->SetTrigger(true);
  auto* body = o->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);
  AddAgent(*o, 1.2f);
  engine::MeshRenderer* model = AddModel(*o, Primitive::Capsule, kBotColour,
                                         Vec3(0.6f, 0.55f, 0.6f), Vec3(0.0f, 0.55f, 0.0f));
  // SetColor goes on the object that owns the renderer, not on the bot's root, and starts from the
  // colour the model was built with.
  auto* colour = model->Owner().AddComponent<SetColor>();
  colour->Color1 = kBotColour;
  auto* bot = o->AddComponent<AgentMove>();
  bot->Anim = AddBotAnimation(*o);
  bot->BotModelColor = colour;
  bot->RandomWalk = false;
  // Well above the patrol speed of 1.2 and the runner's speed of 4.
  bot->RunningSpeed = 7.0f;
  bot->PatrollPoints =
      PatrolPoints(section, row.name, {Vec3(row.toX, 0.0f, row.z), Vec3(row.fromX, 0.0f, row.z)});
  bot->feedBackAgentActive = Child(*o, "JoinFeedback")->AddComponent<engine::FeedbackPlayer>();
  o->SetActive(true);
}

// The formation of a leader is its first child's first child: the slots, in rows of three.
void AuthorFormation(SceneObject& leader, int slots) {
  // Must run before the leader gets any other child, since the slots are found by position in the
  // hierarchy and not by name.
  SceneObject* holder = Child(*Child(leader, "Formation"), "Slots");
  for (int i = 0; i < slots; ++i) {
    // The remainder picks the column, giving x = -0.9, 0 or 0.9; the whole-number division below
    // picks the row. Slot 4 is in the middle of the second row, at x = 0 and z = -2.1, and slot 8
    // closes the third at x = 0.9 and z = -3.0.
    const float x = static_cast<float>(i % 3 - 1) * 0.9f;
    const float z = -1.2f - static_cast<float>(i / 3) * 0.9f;
    Child(*holder, ("Slot" + std::to_string(i)).c_str(), Vec3(x, 0.0f, z));
  }
}

BotCounter* AuthorCounter(SceneObject& leader) {
  auto* counter = leader.AddComponent<BotCounter>();
  SceneObject* label = Child(leader, "BotCount", Vec3(0.0f, 2.6f, 0.0f));
  counter->uiBots = label->AddComponent<engine::WorldTextLabel>();
  counter->FeedBackCollect =
      Child(leader, "CollectFeedback")->AddComponent<engine::FeedbackPlayer>();
  counter->FeedBackCamZoom = Child(leader, "ZoomFeedback")->AddComponent<engine::FeedbackPlayer>();
  counter->FeedBackCamZomReset =
      Child(leader, "ZoomResetFeedback")->AddComponent<engine::FeedbackPlayer>();
  return counter;
}

// A leader: its formation (the first child), a solid volume on a kinematic body that the bots'
// reach volumes meet, its model and its counter.
void AuthorLeader(SceneObject& o, int slots, const Color& colour) {
  // First on purpose: the model and the counter's label add children too, and one of them in front
  // would be taken for the formation.
  AuthorFormation(o, slots);
  auto* volume = o.AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(0.8f, 1.6f, 0.6f));
  volume->SetCenter(Vec3(0.0f, 0.8f, 0.0f));
  auto* body = o.AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);
  AddBodyModel(o, colour);
  AuthorCounter(o);
}

void AuthorRunner(SceneObject& section) {
  SceneObject* o = Child(section, "BotLeader", Vec3(0.0f, 0.0f, 1.0f));
  o->SetActive(false);
  o->SetTag("Player");
  AuthorLeader(*o, kLeaderSlots, kRunnerColour);
  o->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  auto* runner = o->AddComponent<SwerveTouch>();
  // Moves the leader through the physics body that AuthorLeader added, so that call has to come
  // first.
  runner->BMoveType = SwerveTouch::BodyMoveType::MoveRigibody;
  runner->RunSpeed = 4.0f;
  runner->SwipeSpeed = 0.3f;
  // Keeps the runner 2 inside the road's edges at -7 and 7, yet leaves room to pass the block: its
  // hit volume ends at 3.1 and the runner is 0.4 wide on each side, so anything beyond 3.5 is
  // clear.
  runner->xMin = -5.0f;
  runner->xMax = 5.0f;
  o->SetActive(true);
  FollowShot(section, *o, "BotsCam", 35.0f);
}

// The rival leader patrols the left half with a crowd of its own; the checkpoint's
// elimination names its crown.
void AuthorRival(SceneObject& section) {
  SceneObject* o = Child(section, "RivalLeader", Vec3(-3.0f, 0.0f, 40.0f));
  o->SetActive(false);
  o->SetTag("Enemy");
  AuthorLeader(*o, kRivalSlots, kRivalColour);
  AddAgent(*o, 1.0f);
  // Must be the name the checkpoint sends.
  o->AddComponent<CrownCntrl>()->PlName = kRivalName;
  auto* racer = o->AddComponent<EnemyMove>();
  racer->Anim = AddBotAnimation(*o);
  racer->RandomWalk = false;
  // The rival starts at x = -3, halfway between its two points.
  racer->PatrollPoints =
      PatrolPoints(section, "Rival", {Vec3(-5.0f, 0.0f, 40.0f), Vec3(-1.0f, 0.0f, 40.0f)});
  racer->feedBackDeath = Child(*o, "DeathFeedback")->AddComponent<engine::FeedbackPlayer>();
  o->SetActive(true);
}

// The guard at the roadside: it turns to the runner passing within its radius and watches
// its cone.
void AuthorGuard(SceneObject& section) {
  SceneObject* o = Child(section, "Guard", Vec3(6.2f, 0.0f, 44.0f));
  o->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  AddBodyModel(*o, kGuardColour);
  auto* anim = o->AddComponent<Anim>();
  anim->AddState({"Idle", 1.0f, true, {}, {}});
  anim->AddState({"Shoot", 0.5f, true, {}, {}});
  anim->AddParameter("Shoot", Anim::ParameterType::Trigger);
  anim->AddParameter("Idle", Anim::ParameterType::Trigger);
  auto* react = o->AddComponent<EnemyReact>();
  react->m_Anim = anim;
  // From x = 6.2 the guard's radius ends at x = 0.2, so a runner passing down the middle or on the
  // left stays out of it.
  react->m_RadiusTrigger = 6.0f;
  auto* view = o->AddComponent<FieldOfView>();
  view->viewRadius = 8.0f;
  view->viewAngle = 60.0f;
  // Both masks select layer 0 alone, so targets and obstacles are searched for on the same layer.
  view->targetMask = 1 << 0;
  view->obstacleMask = 1 << 0;
}

SceneObject* Trigger(SceneObject& section, const char* name, const Vec3& at, const Vec3& size,
                     const Color& colour) {
  SceneObject* o = Child(section, name, at);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetTrigger(true);
  // Draws a flat strip at the foot of the volume. With a height of 3 and the centre at 1.5 it lies
  // at y = 0, so a volume placed at another height lifts its strip off the road.
  AddModel(*o, Primitive::Box, colour, Vec3(size.x, 0.04f, 0.5f), Vec3(0.0f, -size.y * 0.5f, 0.0f));
  return o;
}

engine::TemplatePtr BotsRoad(Korvani::Tools::MyGameManager* flow) {
  // The build function keeps this reference and asks it for the manager when it runs, in place of
  // a raw pointer.
  const engine::Ref<Korvani::Tools::MyGameManager> flowRef(flow);
  return engine::MakeTemplate(
      "BotsRoad",
      [flowRef](SceneObject& root) {
        AuthorLongSectionBase(root, kRoadLength, kRoadWidth, kRoadColour);
        auto* surface = root.AddComponent<engine::NavigationSurface>();
        surface->settings.agentRadius = 0.35f;
        // The block across the middle: bots walk round it; the runner that meets it loses.
        SceneObject* block = Child(root, "Block", Vec3(0.0f, 0.75f, 30.0f));
        const Vec3 blockSize(6.0f, 1.5f, 1.0f);
        block->AddComponent<engine::BoxCollider>()->SetSize(blockSize);
        AddModel(*block, Primitive::Box, kBlockColour, blockSize);
        SceneObject* hit = Child(*block, "BlockHit");
        auto* hitBox = hit->AddComponent<engine::BoxCollider>();
        // Sticks out 0.1 at the sides and 0.2 at front and back. The solid box stops a body at its
        // face, so a trigger of the same size might not be entered.
        hitBox->SetSize(blockSize + Vec3(0.2f, 0.0f, 0.4f));
        hitBox->SetTrigger(true);
        auto* lose = hit->AddComponent<ZINTOnTriggerAction>();
        // Limits the loss to the runner; a bot brushing the block does nothing.
        lose->CheckTags = {"Player"};
        // The handler is bound by its name as text, so renaming the method means changing this
        // string as well.
        lose->newEventEnter.Add(flowRef.Get(), "GameOverManual");
        for (const BotRow& row : kBots)
          AuthorBot(root, row);
        AuthorRival(root);
        AuthorGuard(root);
        // The checkpoint that eliminates the rival.
        SceneObject* pad = Trigger(root, "Checkpoint", Vec3(0.0f, 1.5f, 48.0f),
                                   Vec3(kRoadWidth, 3.0f, 0.4f), kPadColour);
        auto* eliminate = pad->AddComponent<ZINTOnTriggerAction>();
        eliminate->CheckTags = {"Player"};
        // The event carries only a name, so the checkpoint needs no reference to the rival. The
        // pad covers the full width of the road, which leaves the runner no way round it.
        eliminate->newEventEnter.AddListener(
            [] { MMGameEvent::Trigger(GameEventNames::ELEMINATE, engine::ValueText(kRivalName)); });
        SceneObject* finish = Trigger(root, "Finish", Vec3(0.0f, 1.5f, kFinishZ),
                                      Vec3(kRoadWidth, 3.0f, 0.4f), kFinishColour);
        auto* won = finish->AddComponent<ZINTOnTrigerEnterMM>();
        won->CheckTags = {"Player"};
        // The finish is 10 past the checkpoint and 6 before the road's end, so the rival's
        // elimination is always announced before the section counts as completed.
        won->TriggerEventName = GameEventNames::SectionCompleted;
        AuthorRunner(root);
      },
      "BotsRoad");
}

}  // namespace

LevelData AddBotsLevel(engine::World& world, engine::Scene& scene) {
  auto* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  auto* flow = FindInRoots<Korvani::Tools::MyGameManager>(scene);
  // Both are needed: the pool takes the templates and the block calls the manager. If either is
  // missing, the error is logged, nothing is built and an empty row comes back.
  if (sectionPool == nullptr || flow == nullptr) {
    engine::Log::Error("AddBotsLevel: the scene needs the section pool and the game manager");
    return {};
  }
  // The last argument comes to 74, which is 10 more than the road's own length.
  return OneSectionLevel(world, *sectionPool, kBotsLevelName, BotsRoad(flow),
                         GoalSection("GOAL_Bots", kRoadColour), kRoadLength + 10.0f);
}

}  // namespace content
