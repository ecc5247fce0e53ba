#pragma once
// A thing in the scene: a name, a tag, an active flag, a transform, children and components.
//
// An object is active in the scene only when it and all its parents are active. Turning an
// object off stops its components' per-step callbacks and trigger contacts and ends their timed
// sequences. Destroying takes effect at the end of the frame; references to it read as none from
// the moment it is destroyed.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/transform.hpp"

namespace gw {

class Engine;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
  explicit SceneObject(std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool on);
  bool destroyed() const { return destroyed_; }
  // The engine whose scene holds the object; only while it is in a scene (not yet placed,
  // or destroyed: none).
  Engine& engine() const { return *engine_; }
  bool in_scene() const { return engine_ != nullptr; }
  bool persistent() const { return persistent_; }  // survives scene loads

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // ---- Hierarchy ----
  SceneObject* parent() const { return parent_; }
  std::size_t child_count() const { return children_.size(); }
  SceneObject* child(std::size_t index) const;           // null when out of range
  SceneObject* find_child(std::string_view path) const;  // "a/b/c" by names, any activity
  const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  std::string path() const;  // "/Root/Child", for messages
  // Moves the object under `new_parent` (null: a root of its scene). With keep_world the world
  // pose stays where it was; otherwise the local pose is kept.
  void set_parent(SceneObject* new_parent, bool keep_world = true);
  bool is_descendant_of(const SceneObject& other) const;

  // ---- Components ----
  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  T* get_component_in_parent() const;
  template <class T>
  T& add_component();
  Component* add_component(std::string_view type_name);  // by registered name; null if unknown
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  // Calls the named operation on every component that has one, while the object is active in
  // the scene; nobody having it is fine. Components a call removes are not called after it.
  void send_message(std::string_view method);
  bool has_handler(std::string_view method) const;  // some live component has the operation

  // Makes a new root object in the scene of `engine` (active, at the origin).
  static SceneObject& create(Engine& engine, std::string name);

private:
  friend class Engine;
  friend class Component;
  void attach(std::shared_ptr<Component> c, const TypeInfo& type);
  void refresh_activity(bool parent_active);

  std::string name_;
  std::string tag_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // becomes true when the object is placed in a live scene
  Engine* engine_ = nullptr;          // set while the object is in a scene
  bool destroyed_ = false;
  bool persistent_ = false;
  Transform transform_;
  SceneObject* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

// Null-safe switches for references that may be unset in a scene.
inline void set_active(const Ref<SceneObject>& o, bool on) {
  if (SceneObject* p = o.get()) p->set_active(on);
}

template <class T>
T* SceneObject::get_component() const {
  for (const auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (const auto& ch : children_)
    if (!ch->destroyed_)
      if (T* t = ch->get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
T* SceneObject::get_component_in_parent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (T* t = o->get_component<T>()) return t;
  return nullptr;
}

}  // namespace gw

#include "platform/core/type_info.hpp"

namespace gw {
template <class T>
T& SceneObject::add_component() {
  auto c = std::make_shared<T>();
  T& ref = *c;
  attach(std::move(c), type_of<T>());
  return ref;
}
}  // namespace gw
