#pragma once
// Scene and prefab files (JSON): objects with their pose, children and components with field
// values; prefabs placed with overrides; object references written as paths.
//
//   {"scene": "Site", "objects": [
//     {"name": "Canvas", "children": [{"name": "Menu", "active": false}]},
//     {"name": "Rules", "components": [{"type": "SiteRules", "menu": "/Canvas/Menu"}]},
//     {"prefab": "crane", "name": "Crane", "position": [0, 0, 5],
//      "overrides": {"Body/Jib": {"rotation": [10, 0, 0]},
//                    "Body": {"components": [{"type": "CraneControl", "reach": 40}]}}}]}
//
// Object keys: name, tag, active, position, rotation (local Euler degrees), scale, components,
// children, prefab, overrides. A reference "/A/B" is a path from the scene's roots; any other
// path is relative to the object holding the component ("Child/Grandchild", "..", "."). A
// component reference names the object; its first component of the field's type is taken.
// Prefab files are assets/prefabs/<name>.json, one object each, and use relative paths only.
//
// Objects are built as the text is read, without a document of the whole file; only prefab
// placements (and values of unusual shape) are taken in as small documents first. Keys may come
// in any order; an object's name, pose and components are put on it before its children are read
// when they come before "children", as files are written.
//
// Bad input never throws: a file that is not a scene is refused with a log line; a wrong field
// value, an unknown component type, a missing prefab or a path that leads nowhere is logged and
// skipped, and the rest of the scene loads. What is said about a file is said only once it has
// proven valid JSON: a file refused says only why.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace gw {

class SceneObject;

class SceneFile {
public:
  // The root objects of the scene, not yet placed in the engine; none if the text is no scene.
  // Each wrong field value logged on the way is also added to `faults` when given.
  static std::optional<std::vector<std::shared_ptr<SceneObject>>> parse(const std::string& text,
                                                                        const std::string& scene_name,
                                                                        const std::string& assets_dir,
                                                                        std::vector<std::string>* faults = nullptr);
  // A new hierarchy of objects built from a prefab, not yet placed in the engine; null with a log line on failure.
  static std::shared_ptr<SceneObject> instantiate_prefab(const std::string& prefab, const std::string& assets_dir);
};

}  // namespace gw
