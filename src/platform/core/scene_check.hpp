#pragma once
// The scene checker: every field value the scene's file gets wrong (a string for a number, an
// enumeration name that is none of its names), every reference field a component
// relies on that is unset, and every child or component that a component's own check() says is
// missing. Runs over a live scene,
// active or not, so a broken scene is found by a test and not in the middle of a level.

#include <string>
#include <vector>

namespace gw {

class Component;
class Engine;
class SceneObject;

class SceneCheck {
public:
  // Called by a component's check(): a missing piece it needs, in plain words.
  void problem(const Component& who, const std::string& what);
  // Shorthand checks for the common needs.
  void need_child(const Component& who, const SceneObject* parent, std::size_t index, const char* what);
  const std::vector<std::string>& problems() const { return problems_; }

private:
  std::vector<std::string> problems_;
};

// Everything wrong with the objects now in the engine, one line each (empty: all good).
std::vector<std::string> check_scene(const Engine& engine);

}  // namespace gw
