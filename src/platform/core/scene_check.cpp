/*
 * Walks the scene depth first from its roots, inactive objects included, and gathers as text the
 * required references left unset, plus whatever each component's own check adds. The scene file's
 * faults come ahead of these in the result.
 */
#include "platform/core/scene_check.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

void SceneCheck::problem(const Component& who, const std::string& what) {
  problems_.push_back(who.object().path() + ": " + who.type_name() + ": " + what);
}

void SceneCheck::need_child(const Component& who, const SceneObject* parent, std::size_t index, const char* what) {
  if (!parent) return;  // the unset reference is reported on its own
  if (!parent->child(index)) problem(who, parent->path() + " needs child " + std::to_string(index) + " (" + what + ")");
}

namespace {
void check_object(const SceneObject& o, SceneCheck& out) {
  for (const auto& c : o.components()) {
    if (c->destroyed()) continue;
    for (const FieldInfo& f : c->type().fields) {
      if (!f.is_reference() || f.optional || f.runtime_only) continue;
      // Counts empty references: a list field with two of them gives one problem, "has 2 unset
      // entries", not two.
      const int unset = f.unset_refs(*c);
      if (unset == 0) continue;
      out.problem(*c,
                  f.is_list() ? f.name + " has " + std::to_string(unset) + " unset entries" : f.name + " is not set");
    }
    // Runs even when references above were found unset, so a component's check must cope with null
    // ones, as need_child does for its parent.
    c->check(out);
  }
  for (const auto& ch : o.children()) check_object(*ch, out);
}
}  // namespace

std::vector<std::string> check_scene(const Engine& engine) {
  SceneCheck out;
  for (const auto& r : engine.roots()) check_object(*r, out);
  std::vector<std::string> problems = engine.scene_file_faults();  // the file's own first
  problems.insert(problems.end(), out.problems().begin(), out.problems().end());
  return problems;
}

}  // namespace gw
