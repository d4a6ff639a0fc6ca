#pragma once

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene_object.h"
#include "platform/template.h"

// A new list row from `rowTemplate` under `parent` at its origin with no rotation; its row
// component, or null (logged) when the template makes none.
template <class Row>
Row* InstantiateRow(const engine::TemplatePtr& rowTemplate, engine::SceneObject* parent,
                    const char* owner) {
  engine::InstantiateOptions at;
  at.parent = parent;
  at.position = engine::Vec3(0.0f);
  at.rotation = engine::Identity();
  at.local = true;
  engine::SceneObject* object = engine::Instantiate(rowTemplate, at);
  Row* row = object != nullptr ? object->GetComponentInChildren<Row>(true) : nullptr;
  if (row == nullptr) engine::Log::Error(std::string(owner) + ": the row template makes no row");
  return row;
}

// Every row under `parent`, inactive ones included, in hierarchy order, appended to `rows`.
template <class Row>
void CollectRows(engine::SceneObject* parent, std::vector<engine::Ref<Row>>& rows) {
  if (parent == nullptr) return;
  for (Row* row : parent->GetComponentsInChildren<Row>(true))
    rows.emplace_back(row);
}

// Hides every row of the list.
template <class Row>
void HideRows(const std::vector<engine::Ref<Row>>& rows) {
  for (const auto& row : rows) {
    if (Row* r = row.Get()) r->Owner().SetActive(false);
  }
}
