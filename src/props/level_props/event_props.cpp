/*
 * Runs level props that answer game events: ropes that hold a door, a chest, a boss figure and a
 * sky box switch. At "SectionStart" ChainManager gathers the ropes under the current level's root,
 * and each "ChainDoor" event then goes to one current rope as a number to subtract. A rope that
 * reaches 0 marks itself cut and raises GOPLAYER, which ChainManager also hears and uses to move
 * on to the next uncut rope. The chest and the boss act on "SectionCompleted" independently of the
 * ropes.
 */
#include "props/level_props/event_props.h"

#include <algorithm>
#include <string>

#include "flow/level_section_spawner.h"
#include "hud/gui_manager.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/render/render_settings.h"
#include "platform/scene_object.h"
#include "platform/tween/delayed_callback.h"
#include "platform/tween/tween.h"
#include "weapons/bombs/explode_me.h"

namespace names = GameEventNames;
using engine::SceneObject;

// ---------------------------------------------------------------------------------------------
// RopeScriptZint, ChainManager

void RopeScriptZint::OnFirstFrame() {
  engine::PrepareIfSet(FeedBackCutted);
  engine::PrepareIfSet(FeedBackRopeValChgd);
  if (engine::WorldTextLabel* text = TextRopeValue.Get())
    engine::ValueTween::Text(*text, RopeValue, 0.2f, true);
  Cutted = false;
}

void RopeScriptZint::DecreaseRopeVal(int _amount) {
  // A rope already at 0 ignores further hits, so the cut feedback and GOPLAYER are not repeated
  // for it.
  if (RopeValue <= 0) return;
  // Clamped so that the label never shows a negative number: 5 hit by 3 leaves 2, and a second 3
  // gives 0, not -1. The surplus is not passed on to the next rope.
  RopeValue = std::max(0, RopeValue - _amount);
  engine::PlayIfSet(FeedBackRopeValChgd);
  engine::WorldTextLabel* text = TextRopeValue.Get();
  if (text != nullptr)
    engine::ValueTween::Text(*text, RopeValue, 0.2f, true, engine::ScrambleMode::Numerals);
  if (RopeValue > 0) {
    engine::DelayedCallback::Start(this, 1.0f, [] { MMGameEvent::Trigger(names::CHECKBALLS); });
    return;
  }
  engine::PlayIfSet(FeedBackCutted);
  // Set before GOPLAYER goes out, because ChainManager looks for the first rope not marked cut
  // when it hears that event and would otherwise pick this one again.
  Cutted = true;
  MMGameEvent::Trigger(names::GOPLAYER);
  if (text != nullptr) text->SetEnabled(false);
}

ChainManager::ChainManager() {
  ListenTo<MMGameEvent>(this);
}

void ChainManager::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    // Emptied before the level root is looked up, so a section without a root leaves no ropes of
    // the previous one behind.
    allRopeScriptZint.clear();
    curRope = {};
    LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
    SceneObject* root = builder != nullptr ? builder->CurrentLevelData.Enviroment.Get() : nullptr;
    if (root == nullptr) return;
    for (RopeScriptZint* rope : root->GetComponentsInChildren<RopeScriptZint>())
      allRopeScriptZint.emplace_back(rope);
    if (!allRopeScriptZint.empty()) curRope = allRopeScriptZint.front();
  } else if (e.EventName == names::ChainDoor) {
    int size = 0;
    RopeScriptZint* rope = curRope.Get();
    if (rope != nullptr && engine::TryParseInt(e.EventValue.view(), size))
      rope->DecreaseRopeVal(size);
  } else if (e.EventName == names::GOPLAYER) {
    // Stays empty when no uncut rope is found, and later "ChainDoor" events then do nothing.
    curRope = {};
    for (const auto& rope : allRopeScriptZint) {
      if (rope && !rope->Cutted) {
        curRope = rope;
        return;
      }
    }
    engine::Log::Info("No More Ropes");
  }
}

// ---------------------------------------------------------------------------------------------
// ChestHelper, BossHelper

ChestHelper::ChestHelper() {
  ListenTo<MMGameEvent>(this);
}

void ChestHelper::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionCompleted) {
    if (engine::AnimationController* anim = chestAnim.Get()) anim->SetTrigger("open");
    engine::PlayIfSet(coinParticle);
  } else if (e.EventName == names::RESETCAM) {
    if (engine::AnimationController* anim = chestAnim.Get()) anim->SetTrigger("close");
  }
}

BossHelper::BossHelper() {
  ListenTo<MMGameEvent>(this);
}

void BossHelper::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionCompleted) {
    // The blast on the win reaches the player too.
    if (ExplodeMe* bomb = expldScr.Get()) bomb->Explode(false);
  } else if (e.EventName == names::BossScore) {
    auto* gui = Korvani::Tools::GUIManager::TryInstance();
    // Unqualified, BossScore is the label member; names::BossScore above is the event name.
    engine::WorldTextLabel* text = BossScore.Get();
    if (gui != nullptr && text != nullptr)
      engine::ValueTween::Text(*text, gui->LevelScoreInt, 0.7f, false,
                               engine::ScrambleMode::Numerals);
  }
}

// ---------------------------------------------------------------------------------------------
// SetSkyBox

SetSkyBox::SetSkyBox() {
  // A function-local static is initialised once, so the operation is registered by the first
  // instance and not again by later ones.
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void SetSkyBox::RegisterOperations() {
  engine::RegisterOperation("SetMaterial", &SetSkyBox::SetMaterial);
}

void SetSkyBox::SetMaterial() {
  engine::RenderSettings::SetSkybox(m_SkyBox);
}
