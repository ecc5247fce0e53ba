#pragma once
// The debugging overlay (F1): the scene's hierarchy, every component of the chosen object with its
// fields as its field table gives them, and the last lines of the log. Drawn with Dear ImGui
// inside the UI's frame; while it is open its windows take the mouse.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.hpp"

namespace gw {

class Component;
class Engine;
class SceneObject;

class Inspector {
public:
  static constexpr std::size_t kLogLines = 200;  // the log pane keeps this many, newest last

  struct FieldRow {
    std::string name;
    std::string kind;   // "float", "object list", ...
    std::string value;  // as the scene file would have it; references: "set" or "unset"
    std::string hint;
  };
  // The rows the inspector shows for a component, in field-table order.
  static std::vector<FieldRow> fields_of(const Component& c);

  Inspector() = default;
  // The log's last lines so far (taken from the log as it is written).
  const std::deque<std::string>& log_lines();
  void select(SceneObject* o);
  SceneObject* selected() const { return selected_.lock().get(); }

  // Draws the overlay; call inside an ImGui frame.
  void draw(const Engine& engine);

private:
  void draw_tree(SceneObject& o);

  log::Capture capture_;
  std::deque<std::string> lines_;
  std::weak_ptr<SceneObject> selected_;
};

}  // namespace gw
