#pragma once
// The engine: the current scene, its clocks, and the frame.
//
// One frame, in this order (Engine::frame is the only place that runs it):
//   1. The clocks advance (game time = real time x time scale); input is sampled (the systems
//      feed their sources, then Input folds them into this frame's axes and keys).
//   2. The physics steps owed (0.02 s of game time each, none at time scale 0): each runs every
//      live component's on_physics_step, steps the world, then delivers the trigger contacts
//      that began (on_trigger_enter, to the components of both objects).
//   3. on_start for components that have not started yet (once, before their first frame),
//      then every live component's on_frame.
//   4. Timed sequences whose waits are over resume; delayed calls that are due run; tweens
//      advance and fire their completions.
//   5. on_after_frame (camera rigs follow what moved).
//   6. The scene is drawn, then the UI draw pass (on_ui_draw), then the picture is shown.
//   7. End of frame: what was destroyed goes, then a requested scene load is carried out.
// Within a step, components are called in the order they were added to the scene (scene-file
// order, depth first). "Live" means the component is enabled and its object active in the scene.
// Physics, frame and after-frame callbacks run only once on_start has run.
// A component may assume in on_start that every object of its scene exists and that every
// reference field from the scene file is set.
//
// A component reaches its services through its own engine, never through a global: the object
// it is attached to knows the engine whose scene holds it (Component::engine(), input(),
// time(), physics(), ...). Services that live outside the core (the physics world, the HTTP
// client, the game's level manager) register themselves with the engine as the one object of
// their type (provide / withdraw) and are looked up with service<T>(), so several engines in
// one process (tests make many) never see each other's.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/game_time.hpp"
#include "platform/core/invoker.hpp"
#include "platform/core/sequence.hpp"
#include "platform/core/tweener.hpp"
#include "platform/input/input.hpp"

namespace gw {

class Component;
class SceneObject;

// The seam through which the window, input, physics and renderer join the frame.
class EngineSystem {
public:
  virtual ~EngineSystem() = default;
  virtual void sample_input() {}
  virtual void physics_step(float /*seconds*/) {}  // after the components' physics callbacks
  virtual void draw_scene() {}
  virtual void present() {}  // after the UI draw pass
  virtual void scene_loaded() {}
  virtual void object_destroyed(SceneObject& /*o*/) {}
};

struct SceneEntry {
  std::string name;  // what the scene is loaded by
  std::string file;  // relative to the assets folder
};

class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The newest engine still alive, for the program's runner and the few tools that have no
  // component to ask. Components use their own engine (Component::engine()). Undefined when
  // none exists; when a newer engine dies, the older one is current again.
  static Engine& current();
  static bool exists();

  // Runs one frame of `real_seconds`.
  void frame(double real_seconds);

  GameTime& time() { return time_; }
  const GameTime& time() const { return time_; }

  // ---- Scenes ----
  void set_assets_dir(std::string dir) { assets_dir_ = std::move(dir); }
  const std::string& assets_dir() const { return assets_dir_; }
  void set_build_list(std::vector<SceneEntry> list) { build_list_ = std::move(list); }
  const std::vector<SceneEntry>& build_list() const { return build_list_; }
  // Requests: carried out at the end of the frame. Unknown names or positions: a log line.
  void load_scene(std::string_view name);
  void load_scene(int build_index);
  // Loads at once (start-up and tests). False, with the previous scene kept, on a bad file.
  bool load_scene_now(std::string_view name);
  // Replaces the scene with objects parsed from JSON text (tests, tools). False on bad input.
  bool load_scene_json(const std::string& text, std::string_view scene_name = "test");
  const std::string& scene_name() const { return scene_name_; }
  int scene_index() const { return scene_index_; }  // build-list position, -1 when not in it
  // The field values the file of the scene now loaded got wrong (each also a log line); the
  // scene checker reports them with the rest.
  const std::vector<std::string>& scene_file_faults() const { return scene_file_faults_; }
  bool load_pending() const { return !pending_load_.empty(); }

  // ---- Objects ----
  const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }
  SceneObject* find(std::string_view name_or_path) const;  // active objects; "/A/B" or a name
  SceneObject* find_path(std::string_view path) const;     // "/A/B", any activity
  SceneObject* find_with_tag(std::string_view tag) const;  // first active object with the tag
  std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
  // In attach order. The components of each type asked for are kept between calls and
  // looked for again only after a component joined or left the scene, so asking every frame
  // costs a pass over that type's components, not over the whole scene.
  template <class T>
  T* find_component(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> find_components(bool include_inactive = false) const;
  void destroy(SceneObject& o);            // at the end of the frame
  void destroy(Component& c);              // at the end of the frame
  void keep_across_loads(SceneObject& o);  // makes it a root that survives scene loads
  // The kept roots become ordinary ones again: the next load replaces them with the new
  // scene's own (a run that changes titles starts its services afresh).
  void release_kept();
  void add_root(std::shared_ptr<SceneObject> o);  // places a built hierarchy in the scene
  std::size_t component_count() const;

  // ---- Services for components ----
  Sequencer& sequencer() { return sequencer_; }
  Invoker& invoker() { return invoker_; }
  Tweener& tweener() { return tweener_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }

  // The one object of type T serving this engine (a physics world, an HTTP client, the level's
  // manager); null when none is registered. A service registers itself when it begins and
  // withdraws when it ends; withdrawing one that was replaced meanwhile changes nothing.
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <class T>
  void provide(T& s) {
    services_[std::type_index(typeid(T))] = &s;
  }
  template <class T>
  void withdraw(const T& s) {
    auto it = services_.find(std::type_index(typeid(T)));
    if (it != services_.end() && it->second == &s) services_.erase(it);
  }
  // Makes a new root object in this engine's scene (active, at the origin).
  SceneObject& create_object(std::string name);

  void add_system(EngineSystem* s) { systems_.push_back(s); }
  void remove_system(EngineSystem* s);
  const std::vector<EngineSystem*>& systems() const { return systems_; }

  // Called by SceneObject when objects enter or leave the live scene.
  void on_component_attached(Component& c);
  void activity_changed(SceneObject& root_of_change);

private:
  friend class SceneObject;
  void apply_activity(SceneObject& root, bool parent_active);
  bool replace_scene(std::vector<std::shared_ptr<SceneObject>> new_roots, std::string name, int index);
  void end_of_frame();
  void destroy_now(SceneObject& o);
  // Destroys every root (but the persistent ones when asked) and returns them all, so that they
  // stay allocated until the caller has compacted.
  std::vector<std::shared_ptr<SceneObject>> destroy_roots_now(bool keep_persistent);
  void end_subtree(SceneObject& o);  // destroy_now but for taking it from its parent's list
  void end_component(Component& c);
  void compact();
  void components_changed() { ++components_version_; }

  // The attached components that are a T, each with its T* (as void*), in attach order;
  // destroyed ones not yet let go included, as in components_.
  using TypedComponents = std::vector<std::pair<Component*, void*>>;
  template <class T>
  const TypedComponents& components_of_type() const;

  GameTime time_;
  std::string assets_dir_;
  std::vector<SceneEntry> build_list_;
  std::string scene_name_;
  int scene_index_ = -1;
  std::vector<std::string> scene_file_faults_;
  std::string pending_load_;
  std::vector<std::shared_ptr<SceneObject>> roots_;
  std::vector<Component*> components_;    // every attached component, in attach order
  std::uint64_t components_version_ = 1;  // changes whenever components_ does
  struct TypedList {
    std::uint64_t version = 0;  // components_version_ when `found` was made
    TypedComponents found;
  };
  mutable std::unordered_map<std::type_index, TypedList> by_type_;
  std::vector<Component*> pending_start_;  // created, not yet started
  std::vector<std::weak_ptr<SceneObject>> doomed_objects_;
  std::vector<std::weak_ptr<Component>> doomed_components_;
  bool needs_compact_ = false;
  Sequencer sequencer_;
  Invoker invoker_;
  Tweener tweener_;
  Input input_;
  std::map<std::type_index, void*> services_;
  std::vector<EngineSystem*> systems_;
};

}  // namespace gw

#include "platform/core/scene_object.hpp"

namespace gw {
template <class T>
T* Component::service() const {
  return engine().service<T>();
}

template <class T>
const Engine::TypedComponents& Engine::components_of_type() const {
  TypedList& list = by_type_[std::type_index(typeid(T))];
  if (list.version != components_version_) {
    list.found.clear();
    for (Component* c : components_)
      if (c)
        if (auto* t = dynamic_cast<T*>(c)) list.found.emplace_back(c, static_cast<void*>(t));
    list.version = components_version_;
  }
  return list.found;
}
template <class T>
T* Engine::find_component(bool include_inactive) const {
  for (const auto& [c, t] : components_of_type<T>())
    if (!c->destroyed() && (include_inactive || c->object().active_in_hierarchy())) return static_cast<T*>(t);
  return nullptr;
}
template <class T>
std::vector<T*> Engine::find_components(bool include_inactive) const {
  std::vector<T*> out;
  for (const auto& [c, t] : components_of_type<T>())
    if (!c->destroyed() && (include_inactive || c->object().active_in_hierarchy())) out.push_back(static_cast<T*>(t));
  return out;
}
}  // namespace gw
