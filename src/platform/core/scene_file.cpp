#include "platform/core/scene_file.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw {
namespace {

using nlohmann::json;
constexpr int kMaxPrefabDepth = 16;  // prefabs inside prefabs; real ones nest two or three deep
// Bounds on what one load may build, so that a hostile or broken file is refused instead of
// overflowing the stack (the loader and the JSON copies recurse) or growing without end (a
// prefab placing another several times multiplies at every level). Real scenes are a few
// levels deep and place at most hundreds of prefabs.
constexpr int kMaxJsonDepth = 256;                  // arrays and objects inside each other in a file
constexpr int kMaxObjectDepth = 128;                // objects inside each other, prefabs' included
constexpr std::size_t kMaxObjects = 100'000;        // objects in one load, prefabs' included
constexpr std::size_t kMaxPlacedBytes = 64u << 20;  // prefab file text placed in one load

// What one pass over the bytes of a JSON text (strings skipped) tells before it is parsed.
// `too_deep`: some value sits inside more than the limit's arrays and objects; the parser has no
// bound of its own and its per-value callback looked through the enclosing array each time an
// object closed, which made large scenes load in quadratic time. `placements`: the objects, by
// their place among the text's opening braces, that hold a "prefab" key (or a key with an escape,
// which might read "prefab"); the loader takes those in whole, to expand them before building.
struct TextScan {
  bool too_deep = false;
  std::vector<std::size_t> placements;  // ascending
};

TextScan scan_text(const std::string& text, int limit) {
  TextScan scan;
  std::vector<std::size_t> objects;  // per open container: the object's place, or npos for an array
  constexpr std::size_t kArray = std::string::npos;
  std::size_t braces = 0;
  bool key_next = false;  // the next string, if one comes, is a key of the innermost object
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    switch (ch) {
      case ' ':
      case '\t':
      case '\n':
      case '\r':
      case ':': break;
      case ',': key_next = !objects.empty() && objects.back() != kArray; break;
      case ']':
      case '}':
        if (!objects.empty()) objects.pop_back();
        key_next = false;
        break;
      default: {
        if (objects.size() > static_cast<std::size_t>(limit)) {  // a value or key one too deep
          scan.too_deep = true;
          return scan;
        }
        const bool is_key = key_next;
        key_next = false;
        if (ch == '[') {
          objects.push_back(kArray);
        } else if (ch == '{') {
          objects.push_back(braces++);
          key_next = true;
        } else if (ch == '"') {
          const std::size_t from = ++i;
          bool escaped = false;
          for (; i < text.size() && text[i] != '"'; ++i)
            if (text[i] == '\\') {
              escaped = true;
              ++i;
            }
          if (is_key && (escaped || text.compare(from, i - from, "prefab") == 0) &&
              (scan.placements.empty() || scan.placements.back() != objects.back()))
            scan.placements.push_back(objects.back());
        }
      }
    }
  }
  return scan;
}

// The document, or a discarded value when the text is no JSON or is nested too deep.
json parse_bounded(const std::string& text, bool& too_deep) {
  too_deep = scan_text(text, kMaxJsonDepth).too_deep;
  if (too_deep) return json(json::value_t::discarded);
  return json::parse(text, nullptr, false);
}

// A string member, or `def` when it is missing or not a string (value() would throw).
std::string str_of(const json& j, const char* key, const std::string& def = {}) {
  if (!j.is_object()) return def;
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

// Prefab files as last parsed, shared by every load in the process: a file whose text is what
// it was last time is not parsed again (the game's scenes place the same few prefabs over and
// over, and a scene load reads each of them). The text is read and compared every time, so an
// edited file is always seen. Bounded: past kMaxParsedPrefabs files it starts afresh.
struct ParsedPrefab {
  std::string text;
  std::shared_ptr<const json> doc;
};
constexpr std::size_t kMaxParsedPrefabs = 256;
std::mutex g_parsed_mutex;
std::map<std::string, ParsedPrefab> g_parsed;

std::shared_ptr<const json> parsed_before(const std::string& path, const std::string& text) {
  const std::lock_guard<std::mutex> lock(g_parsed_mutex);
  auto it = g_parsed.find(path);
  if (it == g_parsed.end() || it->second.text != text) return nullptr;
  return it->second.doc;
}

void remember_parsed(const std::string& path, std::string text, std::shared_ptr<const json> doc) {
  const std::lock_guard<std::mutex> lock(g_parsed_mutex);
  if (g_parsed.size() >= kMaxParsedPrefabs && !g_parsed.count(path)) g_parsed.clear();
  g_parsed[path] = {std::move(text), std::move(doc)};
}

class Builder {
public:
  Builder(std::string scene, std::string assets, std::vector<std::string>* faults = nullptr)
      : scene_(std::move(scene)), assets_(std::move(assets)), faults_(faults) {}

  void fail(const std::string& what) {
    if (holding_) held_.push_back("scene " + scene_ + ": " + what);
    else log::write("scene " + scene_ + ": " + what);
  }
  // A field value the file gets wrong: logged, and kept for the scene checker.
  void value_fault(const std::string& what) {
    fail(what);
    if (holding_) held_faults_.push_back(what);
    else if (faults_) faults_->push_back(what);
  }

  // ---- Prefab expansion, on the JSON, so overrides can reach anything a prefab holds ----
  // The prefab's document, shared with every load that read the same text; null on failure.
  std::shared_ptr<const json> load_prefab(const std::string& name) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second.first;
    if (name.empty() || name.find("..") != std::string::npos) {
      fail("bad prefab name \"" + name + "\"");
      return nullptr;
    }
    const std::string path = assets_ + "/prefabs/" + name + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      fail("prefab \"" + name + "\" not found at " + path);
      return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (std::shared_ptr<const json> known = parsed_before(path, text)) {
      cache_[name] = {known, text.size()};
      return known;
    }
    bool too_deep = false;
    json j = parse_bounded(text, too_deep);
    if (too_deep) {
      fail("prefab \"" + name + "\" is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      return nullptr;
    }
    if (j.is_discarded() || !j.is_object()) {
      fail("prefab \"" + name + "\" is not a JSON object");
      return nullptr;
    }
    auto doc = std::make_shared<const json>(std::move(j));
    cache_[name] = {doc, text.size()};
    remember_parsed(path, std::move(text), doc);
    return doc;
  }

  static void merge_components(json& into, const json& extra) {
    if (!extra.is_array()) return;
    if (!into.contains("components") || !into["components"].is_array()) into["components"] = json::array();
    for (const auto& c : extra) {
      if (!c.is_object()) continue;
      const std::string type = str_of(c, "type");
      bool merged = false;
      for (auto& have : into["components"])
        if (have.is_object() && str_of(have, "type") == type) {
          have.update(c);
          merged = true;
          break;
        }
      if (!merged) into["components"].push_back(c);
    }
  }

  void apply_object_keys(json& into, const json& over) {
    for (const char* list : {"components", "children"})
      if (over.contains(list) && !over[list].is_array())
        fail(str_of(over, "name", str_of(into, "name", "an object")) + ": \"" + list + "\" is not a list; ignored");
    for (const char* k : {"name", "tag", "active", "position", "rotation", "scale"})
      if (over.contains(k)) into[k] = over[k];
    if (over.contains("components")) merge_components(into, over["components"]);
    if (over.contains("children") && over["children"].is_array()) {
      if (!into.contains("children") || !into["children"].is_array()) into["children"] = json::array();
      for (const auto& c : over["children"]) into["children"].push_back(c);
    }
  }

  static json* child_by_path(json& obj, const std::string& path) {
    json* at = &obj;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
      if (part.empty() || part == ".") continue;
      if (!at->contains("children") || !(*at)["children"].is_array()) return nullptr;
      json* next = nullptr;
      for (auto& c : (*at)["children"])
        if (c.is_object() && str_of(c, "name") == part) {
          next = &c;
          break;
        }
      if (!next) return nullptr;
      at = next;
    }
    return at;
  }

  bool over_budget(const std::string& what) {
    if (!over_budget_) fail(what + "; the objects past it are dropped");
    over_budget_ = true;
    return false;
  }

  // Counts one more object at `level`; false (said once) when it is past a bound.
  bool admit(int level) {
    if (level >= kMaxObjectDepth)
      return over_budget("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    if (++objects_ > kMaxObjects) return over_budget("more than " + std::to_string(kMaxObjects) + " objects");
    return true;
  }

  // Replaces prefab placements by their expanded trees; false drops the object. `depth` counts
  // prefabs inside prefabs, `level` objects inside objects.
  bool expand(json& obj, int depth, int level = 0) {
    if (!obj.is_object()) {
      fail("an object entry is not a JSON object");
      return false;
    }
    if (!admit(level)) return false;
    if (obj.contains("prefab")) {
      if (depth >= kMaxPrefabDepth) {
        fail("prefabs nested too deep at \"" + str_of(obj, "prefab") + "\"");
        return false;
      }
      if (!obj["prefab"].is_string()) {
        fail("a prefab name is not a string");
        return false;
      }
      const std::string name = obj["prefab"].get<std::string>();
      // A prefab inside itself, directly or through others, could never end: it is refused at
      // once, rather than expanded until a bound stops it.
      if (std::find(placing_.begin(), placing_.end(), name) != placing_.end()) {
        if (self_placing_.insert(name).second) fail("prefab \"" + name + "\" places itself");
        return false;
      }
      auto base = load_prefab(name);
      if (!base) return false;
      placed_bytes_ += cache_[obj["prefab"].get<std::string>()].second;
      if (placed_bytes_ > kMaxPlacedBytes)
        return over_budget("more than " + std::to_string(kMaxPlacedBytes >> 20) + " MiB of prefabs placed");
      json placed = *base;  // the shared document stays as it was read
      --objects_;           // the placement and the prefab's root are one object
      placing_.push_back(name);
      const bool kept = expand(placed, depth + 1, level);
      placing_.pop_back();
      if (!kept) return false;
      apply_object_keys(placed, obj);
      if (obj.contains("overrides") && obj["overrides"].is_object()) {
        for (auto& [path, over] : obj["overrides"].items()) {
          json* target = child_by_path(placed, path);
          if (!target || !over.is_object()) {
            fail("override \"" + path + "\" of prefab \"" + obj["prefab"].get<std::string>() + "\" matches no child");
            continue;
          }
          apply_object_keys(*target, over);
        }
      }
      placed.erase("prefab");
      obj = std::move(placed);
      // Children added by the placement may be prefabs too.
    }
    if (obj.contains("children") && obj["children"].is_array()) {
      json kept = json::array();
      for (auto& c : obj["children"])
        if (expand(c, depth, level + 1)) kept.push_back(std::move(c));
      obj["children"] = std::move(kept);
    }
    return true;
  }

  // ---- Building objects ----
  // Objects are built as the parser reads them, from its events (the nlohmann SAX interface),
  // without a document of the whole file: a big scene's document cost as much to allocate and
  // free as everything else in the load. An object's own keys are gathered as they come and put
  // on the object once they are all read, or when its "children" begin, so that its name and
  // pose are there before its children's messages name their path. Components and values of
  // unusual shape are taken in whole as small documents. A prefab placement is taken in whole,
  // expanded on its document, and that document is then played to the same reader as events.
  using string_t = json::string_t;
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using binary_t = json::binary_t;

  // A scene's text is read next; the objects whose places among its opening braces are given
  // are taken in whole.
  void read_text(std::vector<std::size_t> placements) {
    placements_ = std::move(placements);
    next_placement_ = 0;
    braces_ = 0;
    from_text_ = true;
  }
  // Messages said while the text is read are held until it has proven valid JSON: a file that
  // is refused says only why.
  void hold_messages(bool on) { holding_ = on; }
  void drop_held() {
    held_.clear();
    held_faults_.clear();
  }
  void say_held() {
    for (const std::string& line : held_) log::write(line);
    if (faults_) faults_->insert(faults_->end(), held_faults_.begin(), held_faults_.end());
    drop_held();
  }
  bool has_objects() const { return has_objects_; }
  std::vector<std::shared_ptr<SceneObject>> take_roots() { return std::move(roots_); }

  // Builds an object entry from its (expanded) document, as if its text had been read at the
  // top of the scene.
  void build_entry(const json& entry) {
    frames_.push_back(Frame::of(Frame::List, nullptr, 0));
    replay(entry);
    frames_.pop_back();
  }

  // ---- The parser's events ----
  bool null() { return value(json()); }
  bool boolean(bool v) { return value(json(v)); }
  bool number_integer(number_integer_t v) { return value(json(v)); }
  bool number_unsigned(number_unsigned_t v) { return value(json(v)); }
  bool number_float(number_float_t v, const string_t&) { return value(json(v)); }
  bool binary(binary_t&) { return value(json()); }
  bool string(string_t& v) {
    if (!capture_.empty() || skip_ || vec_.on) return value(json(v));
    Frame* f = top();
    if (f && f->kind == Frame::Object && f->key == "name") {
      f->keys.name = std::move(v);
      return true;
    }
    return value(json(std::move(v)));
  }
  bool key(string_t& k) {
    if (!capture_.empty()) {
      capture_key_ = std::move(k);
      return true;
    }
    if (skip_) return true;
    Frame* f = top();
    if (f) f->key = std::move(k);
    return true;
  }
  bool start_object(std::size_t) {
    const bool placement = from_text_ && placed(braces_++);
    if (!capture_.empty()) return open_captured(json::object());
    if (skip_) return skip_container();
    if (vec_.on) return vec_.bad = true, skip_container();
    Frame* f = top();
    if (!f) {
      frames_.push_back(Frame::of(Frame::Doc, nullptr, 0));
      return true;
    }
    switch (f->kind) {
      case Frame::List: return start_entry(*f, placement);
      case Frame::Doc:
        if (f->key == "objects") has_objects_ = false;  // "objects" that is no list
        return skip_container();
      case Frame::Object: return object_key_container(*f, false);
      case Frame::Components:
        queue_component(true);
        frames_.push_back(Frame::of(Frame::Component, nullptr, f->level));
        return true;
      case Frame::Component: capture_for_ = CaptureFor::Field; return open_captured(json::object());
    }
    return true;
  }
  bool end_object() {
    if (!capture_.empty()) return close_captured();
    if (skip_) return --skip_, true;
    Frame& f = frames_.back();
    if (f.kind == Frame::Object) apply_keys(f);
    frames_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    if (!capture_.empty()) return open_captured(json::array());
    if (skip_) return skip_container();
    if (vec_.on) {
      if (vec_.open) return vec_.bad = true, skip_container();
      vec_.open = true;
      return true;
    }
    Frame* f = top();
    if (!f) return skip_container();  // no scene: it has no "objects"
    switch (f->kind) {
      case Frame::Doc:
        if (f->key != "objects") return skip_container();
        if (has_objects_) roots_.clear();  // a later "objects" replaces an earlier one
        has_objects_ = true;
        frames_.push_back(Frame::of(Frame::List, nullptr, 0));
        return true;
      case Frame::List: fail("an object entry is not a JSON object"); return skip_container();
      case Frame::Object:
        if (f->key == "children") {
          f->keys.children_not_list = false;
          apply_keys(*f);  // the object is named and posed before its children say their paths
          SceneObject* parent = f->obj.get();
          const int level = f->level + 1;
          frames_.push_back(Frame::of(Frame::List, parent, level));
          return true;
        }
        if (f->key == "components") {
          f->keys.components_not_list = false;
          frames_.push_back(Frame::of(Frame::Components, nullptr, f->level));
          return true;
        }
        return object_key_container(*f, true);
      case Frame::Components: queue_component(false); return skip_container();
      case Frame::Component: capture_for_ = CaptureFor::Field; return open_captured(json::array());
    }
    return true;
  }
  bool end_array() {
    if (!capture_.empty()) return close_captured();
    if (skip_) return --skip_, true;
    if (vec_.on) {
      finish_vec();
      return true;
    }
    frames_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
  struct Vec3Key {
    enum State { Absent, Given, Wrong } state = Absent;
    glm::vec3 v{0.0f};
  };
  // A component of the "components" list: its fields as read (not yet sorted or merged).
  struct ComponentEntry {
    bool is_object = false;
    std::vector<std::pair<string_t, json>> fields;
  };
  struct OwnKeys {
    std::optional<std::string> name;
    std::optional<json> tag, active;
    Vec3Key position, rotation, scale;
    bool components_not_list = false, children_not_list = false;
    bool posed = false;  // the pose has been set once (to its defaults where not given)
  };
  struct Frame {
    enum Kind { Doc, List, Object, Components, Component } kind = Doc;
    // List: the parent of its entries (null: the scene's roots). Object: none (see obj).
    SceneObject* parent = nullptr;
    int level = 0;  // List: the level of its entries; Object: its own
    std::string key;
    std::shared_ptr<SceneObject> obj;
    OwnKeys keys;
    static Frame of(Kind kind, SceneObject* parent, int level) {
      Frame f;
      f.kind = kind;
      f.parent = parent;
      f.level = level;
      return f;
    }
  };
  // The pose value being read, [x, y, z]: one at a time, so not on the frame stack.
  struct Vec3Reader {
    bool on = false, open = false, bad = false;
    int n = 0;
    float v[3] = {0.0f, 0.0f, 0.0f};
    Vec3Key* into = nullptr;
  };

  Frame* top() { return frames_.empty() ? nullptr : &frames_.back(); }
  bool placed(std::size_t brace) {
    while (next_placement_ < placements_.size() && placements_[next_placement_] < brace) ++next_placement_;
    return next_placement_ < placements_.size() && placements_[next_placement_] == brace;
  }
  bool skip_container() {
    ++skip_;
    return true;
  }

  // An object entry of a list begins.
  bool start_entry(Frame& list, bool placement) {
    if (placement) {
      capture_for_ = CaptureFor::Entry;
      return open_captured(json::object());
    }
    if (from_text_ && !admit(list.level)) return skip_container();
    Frame f = Frame::of(Frame::Object, nullptr, list.level);
    f.obj = std::make_shared<SceneObject>("Object");
    if (list.parent) f.obj->set_parent(list.parent, false);
    else roots_.push_back(f.obj);
    frames_.push_back(std::move(f));
    return true;
  }

  // A scalar: a field of the object being read, part of a captured value or of a pose, or a
  // list entry that is no object.
  bool value(json v) {
    if (!capture_.empty()) {
      put_captured(std::move(v));
      return true;
    }
    if (skip_) return true;
    if (vec_.on) {
      if (!vec_.open || !v.is_number() || vec_.n >= 3) vec_.bad = true;
      else vec_.v[vec_.n++] = v.get<float>();
      if (!vec_.open) finish_vec();
      return true;
    }
    Frame* f = top();
    if (!f || f->kind == Frame::Doc) {
      if (f && f->key == "objects") has_objects_ = false;  // "objects" that is no list
      return true;
    }
    if (f->kind == Frame::List) {
      fail("an object entry is not a JSON object");
      return true;
    }
    if (f->kind == Frame::Components) {
      queue_component(false);
      return true;
    }
    if (f->kind == Frame::Component) {
      queued_components_[queued_ - 1].fields.emplace_back(f->key, std::move(v));
      return true;
    }
    if (Vec3Key* k = pose_key(*f)) {
      begin_vec(*k);
      return value(std::move(v));
    }
    object_key_scalar(*f, std::move(v));
    return true;
  }

  Vec3Key* pose_key(Frame& f) {
    if (f.key == "position") return &f.keys.position;
    if (f.key == "rotation") return &f.keys.rotation;
    if (f.key == "scale") return &f.keys.scale;
    return nullptr;
  }
  void begin_vec(Vec3Key& into) { vec_ = {true, false, false, 0, {0.0f, 0.0f, 0.0f}, &into}; }
  void finish_vec() {
    Vec3Key& k = *vec_.into;
    k.state = vec_.bad || vec_.n != 3 ? Vec3Key::Wrong : Vec3Key::Given;
    k.v = {vec_.v[0], vec_.v[1], vec_.v[2]};
    vec_.on = false;
  }

  // An object's key with a scalar value.
  void object_key_scalar(Frame& f, json v) {
    const std::string& k = f.key;
    if (k == "name") f.keys.name = v.is_string() ? v.get<std::string>() : "Object";
    else if (k == "tag") f.keys.tag = std::move(v);
    else if (k == "active") f.keys.active = std::move(v);
    else if (k == "components") f.keys.components_not_list = true;
    else if (k == "children") f.keys.children_not_list = true;
  }
  // An object's key whose value is an array or an object ("children" and "components" lists
  // are taken before this).
  bool object_key_container(Frame& f, bool array) {
    if (Vec3Key* k = pose_key(f)) {
      if (!array) {
        k->state = Vec3Key::Wrong;
        return skip_container();
      }
      begin_vec(*k);
      vec_.open = true;
      return true;
    }
    const std::string& k = f.key;
    if (k == "tag" || k == "active") {
      capture_for_ = CaptureFor::Key;
      return open_captured(array ? json::array() : json::object());
    }
    if (k == "name") f.keys.name = "Object";
    else if (k == "components") f.keys.components_not_list = true;
    else if (k == "children") f.keys.children_not_list = true;
    return skip_container();
  }

  // The components read are kept, their storage reused, until their object takes them: an
  // object takes its own before any child of it is read.
  void queue_component(bool is_object) {
    if (queued_ == queued_components_.size()) queued_components_.emplace_back();
    ComponentEntry& e = queued_components_[queued_++];
    e.is_object = is_object;
    e.fields.clear();
  }

  // ---- Values taken in whole ----
  enum class CaptureFor { Entry, Key, Field };
  bool open_captured(json empty) {
    if (capture_.empty()) {
      captured_ = std::move(empty);
      capture_.push_back(&captured_);
      return true;
    }
    capture_.push_back(put_captured(std::move(empty)));
    return true;
  }
  json* put_captured(json v) {
    json& at = *capture_.back();
    if (at.is_array()) {
      at.push_back(std::move(v));
      return &at.back();
    }
    json& slot = at[capture_key_];
    slot = std::move(v);
    return &slot;
  }
  bool close_captured() {
    capture_.pop_back();
    if (capture_.empty()) captured();
    return true;
  }
  // A value taken in whole is complete.
  void captured() {
    json v = std::move(captured_);
    captured_ = json();
    Frame& f = frames_.back();
    if (capture_for_ == CaptureFor::Key) {
      object_key_scalar(f, std::move(v));
      return;
    }
    if (capture_for_ == CaptureFor::Field) {
      capture_for_ = CaptureFor::Key;
      queued_components_[queued_ - 1].fields.emplace_back(f.key, std::move(v));
      return;
    }
    capture_for_ = CaptureFor::Key;
    if (!expand(v, 0, f.level)) return;
    const bool text = from_text_;
    from_text_ = false;  // expanded: counted, and no placements left in it
    replay(v);
    from_text_ = text;
  }

  // Plays a document to the reader as the parser's events. An object's children come after its
  // other keys, as a file is usually written.
  void replay(const json& j) {
    switch (j.type()) {
      case json::value_t::object: {
        start_object(j.size());
        for (const auto& [k, v] : j.items()) {
          if (k == "children") continue;
          string_t name = k;
          key(name);
          replay(v);
        }
        if (auto it = j.find("children"); it != j.end()) {
          string_t name = "children";
          key(name);
          replay(*it);
        }
        end_object();
        break;
      }
      case json::value_t::array:
        start_array(j.size());
        for (const auto& v : j) replay(v);
        end_array();
        break;
      case json::value_t::string: {
        string_t v = j.get<std::string>();
        string(v);
        break;
      }
      default: value(j); break;
    }
  }

  // Puts the keys read so far on the object (once each), as the file's objects always were:
  // tag, active and pose (a wrong one stops the rest of these), then components.
  void apply_keys(Frame& f) {
    SceneObject& obj = *f.obj;
    OwnKeys& k = f.keys;
    if (k.name) obj.set_name(std::move(*k.name));
    k.name.reset();
    const bool pose = !k.posed || k.position.state != Vec3Key::Absent || k.rotation.state != Vec3Key::Absent ||
                      k.scale.state != Vec3Key::Absent;
    if (!pose && !k.tag && !k.active && !k.components_not_list && !k.children_not_list && queued_ == 0) return;
    std::string where_said;
    auto where = [&]() -> const std::string& { return where_said.empty() ? where_said = obj.path() : where_said; };
    try {
      if (k.tag) obj.set_tag(k.tag->get<std::string>());
      if (k.active) obj.set_active(k.active->get<bool>());
      if (pose) {
        const bool defaults = !k.posed;
        k.posed = true;
        if (defaults || k.position.state != Vec3Key::Absent)
          obj.transform().set_local_position(vec3_of(k.position, "position", glm::vec3(0.0f)));
        if (defaults || k.rotation.state != Vec3Key::Absent)
          obj.transform().set_local_euler(vec3_of(k.rotation, "rotation", glm::vec3(0.0f)));
        if (defaults || k.scale.state != Vec3Key::Absent)
          obj.transform().set_local_scale(vec3_of(k.scale, "scale", glm::vec3(1.0f)));
      }
    } catch (const std::exception& e) {
      fail(where() + ": " + e.what());
    }
    k.tag.reset();
    k.active.reset();
    k.position.state = k.rotation.state = k.scale.state = Vec3Key::Absent;
    if (k.components_not_list) fail(where() + ": \"components\" is not a list; ignored");
    if (k.children_not_list) fail(where() + ": \"children\" is not a list; ignored");
    k.components_not_list = k.children_not_list = false;
    const std::size_t queued = std::exchange(queued_, 0);
    for (std::size_t i = 0; i < queued; ++i) build_component(obj, queued_components_[i]);
  }

  static glm::vec3 vec3_of(const Vec3Key& k, const char* key, glm::vec3 def) {
    if (k.state == Vec3Key::Wrong) throw std::invalid_argument(std::string("\"") + key + "\" must be [x, y, z]");
    return k.state == Vec3Key::Given ? k.v : def;
  }

  struct PendingRef {
    std::weak_ptr<Component> component;
    SceneObject* holder;
    const FieldInfo* field;
    json value;
  };

public:
  void build_component(SceneObject& obj, ComponentEntry& cj) {
    // The fields as a document holds them: in the order of their names, the last of a repeated one.
    auto& fields = cj.fields;
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto repeated = [&](std::size_t i) { return i + 1 < fields.size() && fields[i + 1].first == fields[i].first; };
    const json* type_value = nullptr;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (!repeated(i) && fields[i].first == "type") type_value = &fields[i].second;
    if (!cj.is_object || !type_value || !type_value->is_string()) {
      fail(obj.path() + ": a component has no \"type\"");
      return;
    }
    const std::string type = type_value->get<std::string>();
    if (holding_ && !TypeRegistry::find(type)) {  // said as the object would say it, once the text is valid
      held_.push_back("unknown component type \"" + type + "\" on " + obj.path());
      return;
    }
    Component* c = obj.add_component(type);  // not in the engine yet: no callbacks
    if (!c) return;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (repeated(i)) continue;
      const std::string& key = fields[i].first;
      const json& value = fields[i].second;
      if (key == "type") continue;
      if (key == "enabled") {
        if (value.is_boolean()) c->set_enabled(value.get<bool>());
        continue;
      }
      const FieldInfo* f = c->type().field(key);
      if (!f) {
        fail(obj.path() + ": " + type + " has no field \"" + key + "\"");
        continue;
      }
      if (f->runtime_only) {
        fail(obj.path() + ": " + type + "." + key + " is set by the game, not the scene");
        continue;
      }
      if (f->is_reference()) {
        pending_.push_back({c->weak_from_this(), &obj, f, value});
        continue;
      }
      try {
        f->set_value(*c, value);
      } catch (const std::exception& e) {
        value_fault(obj.path() + ": " + type + "." + key + ": " + e.what());
      }
    }
  }

  SceneObject* resolve_path(const std::string& path, SceneObject* holder,
                            const std::vector<std::shared_ptr<SceneObject>>& roots) {
    if (path.empty()) return nullptr;
    if (path.front() != '/') return holder->find_child(path);
    const std::string rest = path.substr(1);
    const std::size_t slash = rest.find('/');
    const std::string first = rest.substr(0, slash);
    for (const auto& r : roots) {
      if (r->name() != first) continue;
      if (slash == std::string::npos) return r.get();
      if (SceneObject* o = r->find_child(rest.substr(slash + 1))) return o;
    }
    return Engine::exists() ? Engine::current().find_path(path) : nullptr;
  }

  void resolve(const std::vector<std::shared_ptr<SceneObject>>& roots) {
    for (PendingRef& p : pending_) {
      auto c = p.component.lock();
      if (!c) continue;
      const std::string who = p.holder->path() + ": " + c->type_name() + "." + p.field->name;
      std::vector<SceneObject*> targets;
      auto one = [&](const json& v) -> SceneObject* {
        if (v.is_null()) return nullptr;
        if (!v.is_string()) {
          fail(who + ": a reference must be a path string");
          return nullptr;
        }
        SceneObject* t = resolve_path(v.get<std::string>(), p.holder, roots);
        if (!t) fail(who + ": no object at \"" + v.get<std::string>() + "\"");
        return t;
      };
      if (p.field->is_list()) {
        if (!p.value.is_array()) {
          fail(who + ": expected a list of paths");
          continue;
        }
        for (const auto& v : p.value) targets.push_back(one(v));
      } else {
        targets.push_back(one(p.value));
      }
      p.field->set_refs(*c, targets);
      if (p.field->kind == FieldKind::Component || p.field->kind == FieldKind::ComponentList) {
        // A path to an object without the wanted component is as wrong as a path to nothing.
        const int unset = p.field->unset_refs(*c);
        int null_targets = 0;
        for (SceneObject* t : targets) null_targets += t ? 0 : 1;
        if (unset > null_targets) fail(who + ": the object has no " + p.field->ref_type);
      }
    }
    pending_.clear();
  }

private:
  std::string scene_;
  std::string assets_;
  std::vector<std::string>* faults_ = nullptr;  // also told every wrong field value, when given
  std::map<std::string, std::pair<std::shared_ptr<const json>, std::size_t>> cache_;  // a prefab, its file's size
  std::size_t objects_ = 0;
  std::size_t placed_bytes_ = 0;
  bool over_budget_ = false;                         // said once per load
  std::vector<std::string> placing_;                 // the prefabs being expanded, outermost first
  std::set<std::string, std::less<>> self_placing_;  // prefabs found inside themselves, said once each
  std::vector<PendingRef> pending_;
  // Reading a scene's text
  std::vector<Frame> frames_;
  std::vector<std::shared_ptr<SceneObject>> roots_;
  std::vector<std::size_t> placements_;  // the opening braces, by place, of objects taken in whole
  std::size_t next_placement_ = 0;
  std::size_t braces_ = 0;  // opening braces of the text read so far
  bool from_text_ = false;  // false: a document played as events, counted and expanded already
  bool has_objects_ = false;
  int skip_ = 0;  // containers open inside a value that is ignored
  Vec3Reader vec_;
  std::vector<json*> capture_;  // the containers open in the value being taken in whole
  json captured_;
  string_t capture_key_;
  CaptureFor capture_for_ = CaptureFor::Key;
  std::vector<ComponentEntry> queued_components_;  // the first queued_ are read and not yet built
  std::size_t queued_ = 0;
  bool holding_ = false;
  std::vector<std::string> held_, held_faults_;
};

}  // namespace

std::optional<std::vector<std::shared_ptr<SceneObject>>> SceneFile::parse(const std::string& text,
                                                                          const std::string& scene_name,
                                                                          const std::string& assets_dir,
                                                                          std::vector<std::string>* faults) {
  Builder b(scene_name, assets_dir, faults);
  TextScan scan = scan_text(text, kMaxJsonDepth);
  if (scan.too_deep) {
    b.fail("the file is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels; the scene was not loaded");
    return std::nullopt;
  }
  b.read_text(std::move(scan.placements));
  b.hold_messages(true);
  const bool valid = json::sax_parse(text, &b);
  b.hold_messages(false);
  if (!valid) {
    b.drop_held();
    b.fail("the file is not valid JSON; the scene was not loaded");
    return std::nullopt;
  }
  if (!b.has_objects()) {
    b.drop_held();
    b.fail("the file has no \"objects\" list; the scene was not loaded");
    return std::nullopt;
  }
  b.say_held();
  std::vector<std::shared_ptr<SceneObject>> roots = b.take_roots();
  b.resolve(roots);
  return roots;
}

std::shared_ptr<SceneObject> SceneFile::instantiate_prefab(const std::string& prefab, const std::string& assets_dir) {
  Builder b("prefab " + prefab, assets_dir);
  json placement = {{"prefab", prefab}};
  if (!b.expand(placement, 0)) return nullptr;
  b.build_entry(placement);
  auto roots = b.take_roots();
  if (roots.empty()) return nullptr;
  auto root = roots.front();
  b.resolve({root});
  return root;
}

}  // namespace gw
