/*
 * Creates a text popup from a template and, on each update, moves it upward and ages it until its
 * object is destroyed.
 */
#include "platform/hit_popup.h"

#include "platform/log.h"
#include "platform/world.h"

namespace engine {

HitNumberPopup* HitNumberPopup::Spawn(const TemplatePtr& popupTemplate, const Vec3& position,
                                      const std::string& text) {
  if (!popupTemplate) return nullptr;
  InstantiateOptions options;
  options.position = position;
  SceneObject* o = Instantiate(popupTemplate, options);
  if (o == nullptr) return nullptr;
  HitNumberPopup* popup = o->GetComponent<HitNumberPopup>();
  // A template without the component still works: the added one rises and expires with the class
  // defaults.
  if (popup == nullptr) popup = o->AddComponent<HitNumberPopup>();
  popup->Text = text;
  return popup;
}

void HitNumberPopup::OnFirstFrame() {
  age_ = 0.0f;
}

void HitNumberPopup::OnUpdate() {
  const float dt = World::Get().DeltaTime();
  age_ += dt;
  Owner().Translate(kUp * RiseSpeed * dt, true);
  if (age_ >= Lifetime) World::Get().Destroy(OwnerPtr());
}

}  // namespace engine
