#include "platform/core/scene_file.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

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

// Whether some value of the JSON text sits inside more than `limit` arrays and objects. One
// pass over the bytes (strings skipped), so the parser itself needs no per-value callback: its
// callback form looks through the enclosing array each time an object closes, which made large
// scenes load in quadratic time.
bool nested_deeper_than(const std::string& text, int limit) {
  int open = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (in_string) {
      if (ch == '\\') ++i;
      else if (ch == '"') in_string = false;
      continue;
    }
    switch (ch) {
      case ' ':
      case '\t':
      case '\n':
      case '\r':
      case ',':
      case ':': break;
      case ']':
      case '}': --open; break;
      default:
        if (open > limit) return true;  // a value or key inside the container one too deep
        if (ch == '[' || ch == '{') ++open;
        else if (ch == '"') in_string = true;
    }
  }
  return false;
}

// The document, or a discarded value when the text is no JSON or is nested too deep.
json parse_bounded(const std::string& text, bool& too_deep) {
  too_deep = nested_deeper_than(text, kMaxJsonDepth);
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

  void fail(const std::string& what) { log::write("scene " + scene_ + ": " + what); }
  // A field value the file gets wrong: logged, and kept for the scene checker.
  void value_fault(const std::string& what) {
    fail(what);
    if (faults_) faults_->push_back(what);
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

  // Replaces prefab placements by their expanded trees; false drops the object. `depth` counts
  // prefabs inside prefabs, `level` objects inside objects.
  bool expand(json& obj, int depth, int level = 0) {
    if (!obj.is_object()) {
      fail("an object entry is not a JSON object");
      return false;
    }
    if (level >= kMaxObjectDepth)
      return over_budget("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    if (++objects_ > kMaxObjects) return over_budget("more than " + std::to_string(kMaxObjects) + " objects");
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
  struct PendingRef {
    std::weak_ptr<Component> component;
    SceneObject* holder;
    const FieldInfo* field;
    json value;
  };

  static glm::vec3 vec3_or(const json& o, const char* key, glm::vec3 def) {
    if (!o.contains(key)) return def;
    const json& v = o[key];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      throw std::invalid_argument(std::string("\"") + key + "\" must be [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }

  std::shared_ptr<SceneObject> build(const json& o, SceneObject* parent) {
    auto obj = std::make_shared<SceneObject>(str_of(o, "name", "Object"));
    if (parent) obj->set_parent(parent, false);
    const std::string where = obj->path();
    try {
      if (o.contains("tag")) obj->set_tag(o["tag"].get<std::string>());
      if (o.contains("active")) obj->set_active(o["active"].get<bool>());
      obj->transform().set_local_position(vec3_or(o, "position", glm::vec3(0.0f)));
      obj->transform().set_local_euler(vec3_or(o, "rotation", glm::vec3(0.0f)));
      obj->transform().set_local_scale(vec3_or(o, "scale", glm::vec3(1.0f)));
    } catch (const std::exception& e) {
      fail(where + ": " + e.what());
    }
    for (const char* list : {"components", "children"})
      if (o.contains(list) && !o[list].is_array()) fail(where + ": \"" + list + "\" is not a list; ignored");
    if (o.contains("components") && o["components"].is_array()) {
      for (const auto& cj : o["components"]) build_component(*obj, cj);
    }
    if (o.contains("children") && o["children"].is_array()) {
      for (const auto& cj : o["children"]) build(cj, obj.get());
    }
    return obj;
  }

  void build_component(SceneObject& obj, const json& cj) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      fail(obj.path() + ": a component has no \"type\"");
      return;
    }
    const std::string type = cj["type"].get<std::string>();
    Component* c = obj.add_component(type);  // not in the engine yet: no callbacks
    if (!c) return;
    for (const auto& [key, value] : cj.items()) {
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
};

}  // namespace

std::optional<std::vector<std::shared_ptr<SceneObject>>> SceneFile::parse(const std::string& text,
                                                                          const std::string& scene_name,
                                                                          const std::string& assets_dir,
                                                                          std::vector<std::string>* faults) {
  Builder b(scene_name, assets_dir, faults);
  bool too_deep = false;
  json doc = parse_bounded(text, too_deep);
  if (too_deep) {
    b.fail("the file is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels; the scene was not loaded");
    return std::nullopt;
  }
  if (doc.is_discarded()) {
    b.fail("the file is not valid JSON; the scene was not loaded");
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    b.fail("the file has no \"objects\" list; the scene was not loaded");
    return std::nullopt;
  }
  std::vector<std::shared_ptr<SceneObject>> roots;
  for (auto& o : doc["objects"]) {
    if (!b.expand(o, 0)) continue;
    roots.push_back(b.build(o, nullptr));
  }
  b.resolve(roots);
  return roots;
}

std::shared_ptr<SceneObject> SceneFile::instantiate_prefab(const std::string& prefab, const std::string& assets_dir) {
  Builder b("prefab " + prefab, assets_dir);
  json placement = {{"prefab", prefab}};
  if (!b.expand(placement, 0)) return nullptr;
  auto root = b.build(placement, nullptr);
  b.resolve({root});
  return root;
}

}  // namespace gw
