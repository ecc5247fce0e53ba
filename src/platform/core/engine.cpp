/*
 * Runs the scene: it owns the object tree through its roots, keeps a flat list of raw component
 * pointers for the callback passes, and drives clocks, systems, sequences, delayed calls and
 * tweens in one fixed order. Changes of activity lead to creation, on_enable and on_disable, while
 * first starts wait in pending_start_ for frame(). Destroys and loads requested during a frame are
 * queued for end_of_frame(), which ends the components, compacts the pointer lists while the
 * doomed objects are still held, and then replaces the scene if a load is pending.
 */
#include "platform/core/engine.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/component.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_file.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/trace.hpp"
#include "platform/input/input.hpp"

namespace gw {
namespace {
// The live engines, oldest first: the last is current.
std::vector<Engine*>& live_engines() {
  // Built on first use, so an engine made during static initialisation still finds the list.
  static std::vector<Engine*> engines;
  return engines;
}

// Lists parents before their children. The flag records activity at this moment, for
// apply_activity() to compare with what it becomes.
void collect(SceneObject& o, std::vector<std::pair<SceneObject*, bool>>& out) {
  out.emplace_back(&o, o.active_in_hierarchy());
  for (const auto& c : o.children()) collect(*c, out);
}

bool live(const Component* c) { return c && c->is_active_and_enabled(); }
}  // namespace

Engine::Engine() : assets_dir_(GW_ASSETS_DIR) { live_engines().push_back(this); }

Engine::~Engine() {
  // The systems may be gone already (they are often made after the engine, so they go first);
  // none needs telling that the whole scene goes with the engine.
  systems_.clear();
  // Components may still hold sequences; end them before the objects go.
  sequencer_.clear();
  invoker_.clear();
  tweener_.clear();
  destroy_roots_now(false);  // the objects go here, before the component list is let go
  roots_.clear();
  components_.clear();
  components_changed();
  std::erase(live_engines(), this);
}

// Needs a live engine; where there may be none, ask exists() first.
Engine& Engine::current() { return *live_engines().back(); }
bool Engine::exists() { return !live_engines().empty(); }

SceneObject& Engine::create_object(std::string name) {
  auto o = std::make_shared<SceneObject>(std::move(name));
  // Stays valid after the move below, because roots_ then owns the same object.
  SceneObject& ref = *o;
  add_root(std::move(o));
  return ref;
}

// ---------------------------------------------------------------------------------------------
// The frame. The order is documented in engine.hpp; keep the two in step.

void Engine::frame(double real_seconds) {
  // 1. Clocks and input.
  const int steps = time_.begin_frame(real_seconds);
  for (EngineSystem* s : systems_) s->sample_input();  // the window and pad feed their sources
  input_.sample();

  // 2. Physics steps owed.
  for (int step = 0; step < steps; ++step) {
    // The count is taken first and the list is read by index, since a callback may attach
    // components and make the vector reallocate. Newcomers are not visited in this pass.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      // on_start is given in stage 3, so a new component gets no physics step before it has
      // started.
      if ((c->callbacks_ & Component::kPhysicsStep) && c->started_ && live(c)) c->on_physics_step();
    }
    for (EngineSystem* s : systems_) s->physics_step(static_cast<float>(GameTime::kPhysicsStep));
  }

  // 3. Starts, then frame callbacks.
  std::vector<Component*> starting;
  // Swapped out so that on_start may create components: they queue in pending_start_ for the next
  // frame, and the list being walked does not change.
  starting.swap(pending_start_);
  for (Component* c : starting) {
    if (c->destroyed_) continue;
    if (!live(c)) {
      pending_start_.push_back(c);  // starts once it is active and enabled
      continue;
    }
    c->started_ = true;
    c->on_start();
  }
  {
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if ((c->callbacks_ & Component::kFrame) && c->started_ && live(c)) c->on_frame();
    }
  }

  // 4. Sequences, delayed calls, tweens.
  sequencer_.resume_due(time_.game_time(), time_.real_time(), time_.frame_count());
  invoker_.run_due(time_.game_time());
  // Tweens advance before stage 5, so on_after_frame sees the values they reached this frame.
  tweener_.advance(time_.game_time());

  // 5. After-frame callbacks.
  {
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if ((c->callbacks_ & Component::kAfterFrame) && c->started_ && live(c)) c->on_after_frame();
    }
  }

  // 6. Drawing and the UI draw pass.
  for (EngineSystem* s : systems_) s->draw_scene();
  {
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if ((c->callbacks_ & Component::kUiDraw) && c->started_ && live(c)) c->on_ui_draw();
    }
  }
  for (EngineSystem* s : systems_) s->present();

  // 7. End of frame.
  end_of_frame();
}

void Engine::end_of_frame() {
  if (!doomed_objects_.empty() || !doomed_components_.empty()) {
    std::vector<std::shared_ptr<SceneObject>> keep_objects;  // alive until the lists are clean
    std::vector<std::shared_ptr<Component>> keep_components;
    // Taken out of the members because on_disable and on_destroy may call destroy() again; such
    // requests go into the emptied lists, not the ones being walked.
    auto objects = std::move(doomed_objects_);
    auto comps = std::move(doomed_components_);
    doomed_objects_.clear();
    doomed_components_.clear();
    for (auto& w : comps) {
      auto c = w.lock();
      // destroy() called twice on one component in a frame queues it twice; the second entry stops
      // here.
      if (!c || c->destroyed_) continue;
      end_component(*c);
      auto& v = c->object_->components_;
      v.erase(std::remove(v.begin(), v.end(), c), v.end());
      // The object's list has just dropped its reference, yet compact() still reads destroyed_
      // through the engine's raw pointer.
      keep_components.push_back(std::move(c));
      needs_compact_ = true;
    }
    for (auto& w : objects) {
      auto o = w.lock();
      if (!o || o->destroyed_) continue;
      keep_objects.push_back(o);
      destroy_now(*o);
    }
    compact();
  }
  // Loading waits until here so that a load_scene() from a callback does not tear down the scene
  // under the loops of frame().
  if (!pending_load_.empty()) {
    // Taken out first: load_scene_now() receives a view of the name, and replace_scene() clears
    // pending_load_.
    const std::string name = std::move(pending_load_);
    pending_load_.clear();
    load_scene_now(name);
  }
}

void Engine::destroy_now(SceneObject& o) {
  // The subtree ends while still linked, so its callbacks can reach the parent.
  end_subtree(o);
  // Keeps the object alive when the erase drops its owner's reference, as the lines after it still
  // use the object.
  std::shared_ptr<SceneObject> self = o.shared_from_this();
  auto& siblings = o.parent_ ? o.parent_->children_ : roots_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  o.parent_ = nullptr;
  o.transform_.moved();
}

std::vector<std::shared_ptr<SceneObject>> Engine::destroy_roots_now(bool keep_persistent) {
  // A copy, since callbacks may change roots_ during the loop. Returned to replace_scene(), it
  // also keeps the ended objects allocated until compact() is done.
  std::vector<std::shared_ptr<SceneObject>> old_roots(roots_);
  for (const auto& r : old_roots)
    if (!keep_persistent || !r->persistent_) end_subtree(*r);
  // One pass over the roots for all of them: a big scene has thousands.
  std::erase_if(roots_, [](const std::shared_ptr<SceneObject>& r) { return r->destroyed_; });
  return old_roots;
}

// Works in three passes. Every component ends while all the objects are still whole, then the
// objects are marked and the systems told, and only then is engine_ cleared, so object_destroyed()
// still gets an object that knows its engine.
void Engine::end_subtree(SceneObject& o) {
  std::vector<std::pair<SceneObject*, bool>> subtree;
  collect(o, subtree);
  for (auto& [obj, was_active] : subtree) {
    for (auto& c : obj->components_)
      if (!c->destroyed_) end_component(*c);
  }
  for (auto& [obj, was_active] : subtree) {
    obj->destroyed_ = true;
    obj->active_in_hierarchy_ = false;
    for (EngineSystem* s : systems_) s->object_destroyed(*obj);
  }
  for (auto& [obj, was_active] : subtree) obj->engine_ = nullptr;
  needs_compact_ = true;
}

void Engine::end_component(Component& c) {
  // on_disable answers an earlier on_enable. A component that is already off gets only on_destroy,
  // and one never created gets neither.
  if (c.was_live_) {
    c.was_live_ = false;
    c.on_disable();
  }
  // Comes after on_disable, so a sequence started there is stopped too.
  sequencer_.stop_all(c);
  invoker_.cancel(c, {});
  if (c.created_) c.on_destroy();
  c.destroyed_ = true;
}

// Sweeps the raw-pointer lists once, however many components ended. The caller must still hold
// those components, because the test reads destroyed_ from each.
void Engine::compact() {
  if (!needs_compact_) return;
  needs_compact_ = false;
  std::erase_if(components_, [](Component* c) { return c->destroyed_; });
  components_changed();
  std::erase_if(pending_start_, [](Component* c) { return c->destroyed_; });
}

// ---------------------------------------------------------------------------------------------
// Activity

void Engine::apply_activity(SceneObject& root, bool parent_active) {
  // The snapshot has to precede refresh_activity(): both loops compare old with new, and an object
  // whose activity did not change is skipped by both.
  std::vector<std::pair<SceneObject*, bool>> subtree;
  collect(root, subtree);
  root.refresh_activity(parent_active);
  // Objects turned off: their components stop and their sequences end.
  for (auto& [o, was_active] : subtree) {
    if (!was_active || o->active_in_hierarchy_) continue;
    // Read by index, because on_disable may attach a component here and move the vector's storage.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->was_live_) {
        c->was_live_ = false;
        c->on_disable();
      }
      // Delayed calls are left in place here; end_component() cancels both kinds.
      sequencer_.stop_all(*c);
    }
  }
  // Objects turned on: creation once, then on_enable. A callback may switch things again, so
  // every call checks the object is still on.
  for (auto& [o, was_active] : subtree) {
    if (was_active || !o->active_in_hierarchy_) continue;
    for (std::size_t i = 0; i < o->components_.size() && o->active_in_hierarchy_; ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed_) continue;
      if (!c->created_) {
        c->created_ = true;
        // Queued even when disabled: frame() puts it back in the queue until it is live.
        pending_start_.push_back(c);
        c->on_create();
      }
      // on_create may have switched the component off and on, in which case set_enabled() has
      // already called on_enable; was_live_ prevents a second call.
      if (!c->was_live_ && c->is_active_and_enabled()) {
        c->was_live_ = true;
        c->on_enable();
      }
    }
  }
}

// A root has no parent to turn it off, so it counts as being under an active one.
void Engine::activity_changed(SceneObject& o) { apply_activity(o, o.parent_ ? o.parent_->active_in_hierarchy_ : true); }

void Engine::on_component_attached(Component& c) {
  components_.push_back(&c);
  components_changed();
  // On an inactive object the component is only listed; apply_activity() creates it when the
  // object turns on.
  if (!c.object_->active_in_hierarchy_) return;
  c.created_ = true;
  pending_start_.push_back(&c);
  c.on_create();
  if (!c.was_live_ && c.is_active_and_enabled()) {
    c.was_live_ = true;
    c.on_enable();
  }
}

void Engine::add_root(std::shared_ptr<SceneObject> o) {
  if (o->parent_) o->set_parent(nullptr);
  std::vector<std::pair<SceneObject*, bool>> subtree;
  collect(*o, subtree);
  for (auto& [obj, was_active] : subtree) {
    obj->engine_ = this;
    // Starting from inactive makes each object that ends up active count as newly turned on, so
    // apply_activity() creates and enables its components.
    obj->active_in_hierarchy_ = false;
    for (auto& c : obj->components_) components_.push_back(c.get());
  }
  components_changed();
  SceneObject& ref = *o;
  // In the list before any callback runs, so on_create can already find the object from the
  // engine.
  roots_.push_back(std::move(o));
  apply_activity(ref, true);
}

void Engine::destroy(SceneObject& o) {
  if (o.destroyed_) return;
  // Only a weak reference is queued: the object goes on running until the end of the frame, and an
  // entry whose object has gone by then is skipped.
  doomed_objects_.push_back(o.weak_from_this());
}

void Engine::destroy(Component& c) {
  if (c.destroyed_) return;
  doomed_components_.push_back(c.weak_from_this());
}

void Engine::keep_across_loads(SceneObject& o) {
  // A load checks the persistent mark on roots alone, so a nested object has to become a root to
  // survive; its subtree stays with it.
  if (o.parent_) o.set_parent(nullptr, true);
  o.persistent_ = true;
}

// Nothing is destroyed here; the next load treats these objects as ordinary roots.
void Engine::release_kept() {
  for (const auto& r : roots_) r->persistent_ = false;
}

void Engine::remove_system(EngineSystem* s) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

std::size_t Engine::component_count() const { return components_.size(); }

// ---------------------------------------------------------------------------------------------
// Finding

SceneObject* Engine::find_path(std::string_view path) const {
  // Paths are absolute: "/Ship/Deck/Lamp" gives "Ship" as the root's name and leaves "Deck/Lamp"
  // for find_child().
  if (path.empty() || path.front() != '/') return nullptr;
  path.remove_prefix(1);
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->destroyed_ || r->name_ != first) continue;
    if (slash == std::string_view::npos) return r.get();
    // Roots may share a name, so a miss under one goes on to the next.
    if (SceneObject* o = r->find_child(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

namespace {
// Searches depth first, an object before its children and those before its next sibling. An
// inactive object hides everything below it.
SceneObject* find_named(const std::vector<std::shared_ptr<SceneObject>>& list, std::string_view name) {
  for (const auto& o : list) {
    if (!o->active_in_hierarchy()) continue;
    if (o->name() == name) return o.get();
    if (SceneObject* f = find_named(o->children(), name)) return f;
  }
  return nullptr;
}
void find_tagged(const std::vector<std::shared_ptr<SceneObject>>& list, std::string_view tag,
                 std::vector<SceneObject*>& out, bool first_only) {
  for (const auto& o : list) {
    if (!o->active_in_hierarchy()) continue;
    if (o->tag() == tag) {
      out.push_back(o.get());
      if (first_only) return;
    }
    find_tagged(o->children(), tag, out, first_only);
    // The hit may have come from the children; without this test the loop would go on to the
    // siblings and add more.
    if (first_only && !out.empty()) return;
  }
}
}  // namespace

SceneObject* Engine::find(std::string_view name_or_path) const {
  if (!name_or_path.empty() && name_or_path.front() == '/') {
    SceneObject* o = find_path(name_or_path);
    return o && o->active_in_hierarchy() ? o : nullptr;
  }
  return find_named(roots_, name_or_path);
}

SceneObject* Engine::find_with_tag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  find_tagged(roots_, tag, out, true);
  return out.empty() ? nullptr : out.front();
}

std::vector<SceneObject*> Engine::find_all_with_tag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  find_tagged(roots_, tag, out, false);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::load_scene(std::string_view name) {
  const bool known =
      std::any_of(build_list_.begin(), build_list_.end(), [&](const SceneEntry& e) { return e.name == name; });
  if (!known) {
    log::write("scene \"" + std::string(name) + "\" is not in the build list");
    return;
  }
  // Only noted until the end of the frame; a later valid request replaces it.
  pending_load_ = std::string(name);
}

void Engine::load_scene(int index) {
  if (index < 0 || index >= static_cast<int>(build_list_.size())) {
    log::write("no scene at build-list position " + std::to_string(index));
    return;
  }
  pending_load_ = build_list_[static_cast<std::size_t>(index)].name;
}

bool Engine::load_scene_now(std::string_view name) {
  // The running scene is left alone until the file has been found, read and parsed, so a failed
  // load changes nothing in it.
  const auto it =
      std::find_if(build_list_.begin(), build_list_.end(), [&](const SceneEntry& e) { return e.name == name; });
  if (it == build_list_.end()) {
    log::write("scene \"" + std::string(name) + "\" is not in the build list");
    return false;
  }
  const std::string path = assets_dir_ + "/" + it->file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::write("scene \"" + it->name + "\": cannot read " + path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> faults;
  auto roots = SceneFile::parse(text.str(), it->name, assets_dir_, &faults);
  if (!roots) return false;  // the parser has said why
  scene_file_faults_ = std::move(faults);
  return replace_scene(std::move(*roots), it->name, static_cast<int>(it - build_list_.begin()));
}

bool Engine::load_scene_json(const std::string& text, std::string_view scene_name) {
  std::vector<std::string> faults;
  auto roots = SceneFile::parse(text, std::string(scene_name), assets_dir_, &faults);
  if (!roots) return false;
  scene_file_faults_ = std::move(faults);
  // A scene outside the build list is allowed here and keeps the index -1.
  int index = -1;
  for (std::size_t i = 0; i < build_list_.size(); ++i)
    if (build_list_[i].name == scene_name) index = static_cast<int>(i);
  return replace_scene(std::move(*roots), std::string(scene_name), index);
}

bool Engine::replace_scene(std::vector<std::shared_ptr<SceneObject>> new_roots, std::string name, int index) {
  // The old objects stay allocated until compaction has read their components' flags.
  const auto old_roots = destroy_roots_now(true);
  doomed_objects_.clear();
  doomed_components_.clear();
  compact();
  pending_load_.clear();  // this load supersedes one requested earlier
  // Name and index change before the roots go in, so on_create already meets the new ones.
  scene_name_ = std::move(name);
  scene_index_ = index;
  // A load_scene() made by an on_create here comes after pending_load_ was cleared, so it stands
  // until the next end of frame.
  for (auto& r : new_roots) add_root(std::move(r));
  // Told after all the roots are in, so each system meets the whole scene, kept objects included.
  for (EngineSystem* s : systems_) s->scene_loaded();
  trace::event("scene_loaded", {{"scene", scene_name_}});
  return true;
}

}  // namespace gw
