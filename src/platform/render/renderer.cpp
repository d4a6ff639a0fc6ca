/*
 * Works out what each material slot shows from two lists that share their indexing: the shared
 * materials and the optional override blocks. The block list may be shorter than the material list
 * but never longer, and Block treats a slot past its end as having no override.
 */
#include "platform/render/renderer.h"

#include <string>

#include "platform/log.h"

namespace engine {

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
  materials_ = std::move(materials);
  // This only shrinks: going from 3 materials to 2 drops the block of slot 2, while going to 4
  // leaves blocks_ as it is until SetPropertyBlock extends it. Slots that remain keep their
  // overrides.
  if (blocks_.size() > materials_.size()) blocks_.resize(materials_.size());
}

Material* Renderer::SharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front().get();
}

const PropertyBlock* Renderer::Block(std::size_t slot) const {
  return slot < blocks_.size() ? &blocks_[slot] : nullptr;
}

void Renderer::GetPropertyBlock(PropertyBlock& block, std::size_t slot) const {
  if (slot >= materials_.size()) {
    Log::Error("Renderer::GetPropertyBlock: no material slot " + std::to_string(slot));
    block.Clear();
    return;
  }
  if (const PropertyBlock* own = Block(slot)) {
    block = *own;
  } else {
    block.Clear();
  }
}

void Renderer::SetPropertyBlock(const PropertyBlock& block, std::size_t slot) {
  if (slot >= materials_.size()) {
    Log::Error("Renderer::SetPropertyBlock: no material slot " + std::to_string(slot));
    return;
  }
  // Blocks are made with the first override: most renderers never get one.
  if (slot >= blocks_.size()) blocks_.resize(materials_.size());
  blocks_[slot] = block;
}

bool Renderer::HasPropertyBlock(std::size_t slot) const {
  const PropertyBlock* own = Block(slot);
  // Having a block is not enough, because the resize in SetPropertyBlock also makes blocks for
  // slots nobody has overridden.
  return own != nullptr && !own->Empty();
}

engine::Color Renderer::ShownColor(std::size_t slot, int propertyId) const {
  if (slot >= materials_.size()) return engine::Color::Clear();
  if (const PropertyBlock* own = Block(slot); own != nullptr && own->HasColor(propertyId)) {
    return own->GetColor(propertyId);
  }
  const Material* m = materials_[slot].get();
  return m != nullptr ? m->GetColor(propertyId) : engine::Color::Clear();
}

bool Renderer::HasColor(std::size_t slot, int propertyId) const {
  if (slot >= materials_.size()) return false;
  const PropertyBlock* own = Block(slot);
  const Material* m = materials_[slot].get();
  return (own != nullptr && own->HasColor(propertyId)) || (m != nullptr && m->HasColor(propertyId));
}

}  // namespace engine
