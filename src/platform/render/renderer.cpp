#include "platform/render/renderer.h"

#include <string>

#include "platform/log.h"

namespace engine {

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
  materials_ = std::move(materials);
  blocks_.resize(materials_.size());
}

Material* Renderer::SharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front().get();
}

void Renderer::GetPropertyBlock(PropertyBlock& block, std::size_t slot) const {
  if (slot >= blocks_.size()) {
    Log::Error("Renderer::GetPropertyBlock: no material slot " + std::to_string(slot));
    block.Clear();
    return;
  }
  block = blocks_[slot];
}

void Renderer::SetPropertyBlock(const PropertyBlock& block, std::size_t slot) {
  if (slot >= blocks_.size()) {
    Log::Error("Renderer::SetPropertyBlock: no material slot " + std::to_string(slot));
    return;
  }
  blocks_[slot] = block;
}

bool Renderer::HasPropertyBlock(std::size_t slot) const {
  return slot < blocks_.size() && !blocks_[slot].Empty();
}

engine::Color Renderer::ShownColor(std::size_t slot, int propertyId) const {
  if (slot >= materials_.size()) return engine::Color::Clear();
  if (blocks_[slot].HasColor(propertyId)) return blocks_[slot].GetColor(propertyId);
  const Material* m = materials_[slot].get();
  return m != nullptr ? m->GetColor(propertyId) : engine::Color::Clear();
}

bool Renderer::HasColor(std::size_t slot, int propertyId) const {
  if (slot >= materials_.size()) return false;
  const Material* m = materials_[slot].get();
  return blocks_[slot].HasColor(propertyId) || (m != nullptr && m->HasColor(propertyId));
}

}  // namespace engine
