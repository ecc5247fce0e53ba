/*
 * Keeps the tree of scene objects: it links parents and children, finds objects by path, attaches
 * components and delivers named calls to them. A parent's list shares ownership of its children
 * while the link back up is a plain pointer, so set_parent changes both sides together. For an
 * object in a scene, set_active and set_parent tell the engine when its effective activity
 * changes, and refresh_activity writes the resulting flags down the tree.
 */
#include "platform/core/scene_object.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::create(std::string name) {
  auto o = std::make_shared<SceneObject>(std::move(name));
  SceneObject& ref = *o;
  Engine::current().add_root(std::move(o));
  return ref;
}

void SceneObject::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  if (!in_scene_) {
    active_in_hierarchy_ = false;
    return;
  }
  // Only a change in effect is reported: turning on a child whose parent is off stores its own
  // flag and goes no further.
  const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
  if ((on && parent_active) != active_in_hierarchy_) Engine::current().activity_changed(*this);
}

// Hands each object's fresh result to its children, so one inactive or destroyed object makes
// everything below it inactive.
void SceneObject::refresh_activity(bool parent_active) {
  active_in_hierarchy_ = in_scene_ && !destroyed_ && active_self_ && parent_active;
  for (auto& c : children_) c->refresh_activity(active_in_hierarchy_);
}

SceneObject* SceneObject::child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

// Uses up the path one part at a time. Empty parts are skipped, so "Body//Jib" equals "Body/Jib",
// a leading slash has no effect and an empty path gives this object. Going ".." above a root gives
// null; among live siblings of one name the first wins.
SceneObject* SceneObject::find_child(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty() && at) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at->parent_;
      continue;
    }
    const SceneObject* next = nullptr;
    for (const auto& c : at->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    at = next;
  }
  return const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const {
  std::string p;
  for (const SceneObject* o = this; o; o = o->parent_) p.insert(0, "/" + o->name_);
  return p;
}

bool SceneObject::is_descendant_of(const SceneObject& other) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

void SceneObject::set_parent(SceneObject* new_parent, bool keep_world) {
  if (new_parent == parent_) return;
  // A loop would make walks up the parent links endless. is_descendant_of does not count the
  // object itself, hence the separate test.
  if (new_parent && (new_parent == this || new_parent->is_descendant_of(*this))) {
    log::write("set_parent refused: " + new_parent->path() + " is inside " + path());
    return;
  }
  // Read before any link changes, because the world pose is worked out through the old parent.
  const glm::mat4 world = transform_.world_matrix();
  // Keeps the object alive through the move, as erasing it from the old list may drop its last
  // other owner.
  std::shared_ptr<SceneObject> self = shared_from_this();
  auto take_from = [&](std::vector<std::shared_ptr<SceneObject>>& v) {
    v.erase(std::remove(v.begin(), v.end(), self), v.end());
  };
  Engine* engine = in_scene_ ? &Engine::current() : nullptr;
  if (parent_) {
    take_from(parent_->children_);
  } else if (engine) {
    take_from(engine->roots_);
  }
  parent_ = new_parent;
  transform_.moved();
  if (new_parent) {
    new_parent->children_.push_back(self);
  } else if (engine) {
    engine->roots_.push_back(self);
  }
  if (keep_world) transform_.set_from_world_matrix(world);
  if (engine) {
    const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
    if ((active_self_ && parent_active) != active_in_hierarchy_) engine->activity_changed(*this);
  }
}

void SceneObject::attach(std::shared_ptr<Component> c, const TypeInfo& type) {
  c->object_ = this;
  c->type_ = &type;
  c->callbacks_ = type.callbacks;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (in_scene_) Engine::current().on_component_attached(ref);
}

Component* SceneObject::add_component(std::string_view type_name) {
  const TypeInfo* t = TypeRegistry::find(type_name);
  if (!t || !t->make) {
    log::write("unknown component type \"" + std::string(type_name) + "\" on " + path());
    return nullptr;
  }
  auto c = t->make();
  Component* raw = c.get();
  attach(std::move(c), *t);
  return raw;
}

void SceneObject::send_message(std::string_view method) {
  if (!active_in_hierarchy()) return;
  // A call may add or remove components, so receivers are picked first and held weakly: those
  // destroyed by an earlier call are passed over, and those added meanwhile are not called.
  std::vector<std::weak_ptr<Component>> receivers;
  for (const auto& c : components_)
    if (!c->destroyed() && c->type().method(method)) receivers.push_back(c);
  for (const auto& w : receivers)
    if (auto c = w.lock(); c && !c->destroyed()) c->call(method);
}

bool SceneObject::has_handler(std::string_view method) const {
  return std::any_of(components_.begin(), components_.end(),
                     [&](const auto& c) { return !c->destroyed() && c->type().method(method); });
}

}  // namespace gw
