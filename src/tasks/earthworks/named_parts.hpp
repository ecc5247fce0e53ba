#pragma once
// The engine parts the earthworks tasks reach by their registered names: renderers and rigid
// bodies. Their types live in the render and physics layers, which the tasks do not include, so
// the tasks find them through the type registry. Everything here does nothing when the object
// has no such part: a dump place without a renderer just stays drawn.

#include <string_view>

namespace gw {
class Component;
class SceneObject;
}  // namespace gw

class NamedParts {
public:
  // Every renderer is registered under a name ending in "Renderer" (a mesh, a marker, ...).
  static constexpr std::string_view kRendererSuffix = "Renderer";
  // The dynamic body of the physics layer, and its operation that locks every position and
  // rotation axis.
  static constexpr std::string_view kRigidbody = "Rigidbody";
  static constexpr std::string_view kFreezeAll = "FreezeAll";

  // Switches off every renderer on `o` itself (not its children): it is no longer drawn, while
  // its colliders and triggers stay. Returns how many were switched off.
  static int switch_off_renderers(gw::SceneObject& o);

  // Runs the registered operation `op` of the first component of `o` registered as `type`.
  // False, without a log line, when either is missing (callers may repeat it every frame).
  static bool call_operation(gw::SceneObject& o, std::string_view type, std::string_view op);

  // Locks every position and rotation axis of the rigid body on `o`; null or bodiless: nothing.
  static void freeze_rigid_body(gw::SceneObject* o);

  // Gives `o` a dynamic body. Null, with the engine's own log line, while the physics layer
  // registers no such type.
  static gw::Component* add_rigid_body(gw::SceneObject& o);
};
