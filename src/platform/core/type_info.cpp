/*
 * Keeps the process-wide table of component types and converts field values between JSON and raw
 * member memory. Registration fills the table through add, while asking for a type that is not
 * registered yet creates a bare entry through find_or_add; both share one record per C++ type. The
 * accessors built by TypeBuilder call the detail functions with a kind and an untyped pointer, so
 * the kind chosen at registration decides how the memory is read. Bad input is reported by
 * exception, and the member then keeps its old value.
 */
#include "platform/core/type_info.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace gw {
namespace {
// Owns the records and indexes them twice. The type index covers every record, while the name
// index holds only those that came through add, so bare entries cannot be found by name. The
// transparent comparator lets a string_view be looked up without building a string.
struct Registry {
  std::deque<TypeInfo> types;  // stable addresses: components keep pointers to their type
  std::map<std::string, TypeInfo*, std::less<>> by_name;
  std::map<std::type_index, TypeInfo*> by_type;
};
// Built on first use, because GW_COMPONENT registrations run during static initialisation, whose
// order across source files is not fixed.
Registry& registry() {
  static Registry r;
  return r;
}

// Requires exactly three entries, so a short or long list is refused instead of being padded or
// cut.
glm::vec3 to_vec3(const nlohmann::json& j) {
  if (!j.is_array() || j.size() != 3) throw std::invalid_argument("expected [x, y, z]");
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

// An int field's value. A fractional number is cut towards zero as before; one outside int's
// range (1e20, NaN) is refused here, because converting it is undefined behaviour.
int to_int(const nlohmann::json& j) {
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // The bounds are open and one wider than int because the cast drops the fraction: 2147483647.9
    // still becomes 2147483647, while 2147483648.0 is refused. NaN fails both comparisons, so the
    // negated test catches it.
    if (!(d > double(std::numeric_limits<int>::min()) - 1.0 && d < double(std::numeric_limits<int>::max()) + 1.0))
      throw std::invalid_argument("number out of the int range");
    return static_cast<int>(d);
  }
  return j.get<int>();
}
}  // namespace

// There is no default case, so a compiler can warn when a new kind has no name here. The question
// mark is reached only by a value outside the enumeration.
const char* field_kind_name(FieldKind k) {
  switch (k) {
    case FieldKind::Bool: return "bool";
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::String: return "string";
    case FieldKind::Vec3: return "vec3";
    case FieldKind::Object: return "object";
    case FieldKind::Component: return "component";
    case FieldKind::ObjectList: return "object list";
    case FieldKind::ComponentList: return "component list";
    case FieldKind::IntList: return "int list";
    case FieldKind::FloatList: return "float list";
    case FieldKind::StringList: return "string list";
    case FieldKind::Vec3List: return "vec3 list";
    case FieldKind::Enum: return "enum";
  }
  return "?";
}

// Returns the first match in registration order, or null. The pointer goes into the vector, so it
// holds only until the field table grows or is replaced.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
  for (const auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  auto& r = registry();
  auto it = r.by_name.find(name);
  return it == r.by_name.end() ? nullptr : it->second;
}

// The new record enters the type index only. The returned reference stays valid after a later
// registration, since add overwrites the same record.
const TypeInfo& TypeRegistry::find_or_add(std::type_index t, const std::function<TypeInfo()>& make) {
  auto& r = registry();
  if (auto it = r.by_type.find(t); it != r.by_type.end()) return *it->second;
  r.types.push_back(make());
  TypeInfo* stored = &r.types.back();
  r.by_type[t] = stored;
  return *stored;
}

TypeInfo& TypeRegistry::add(TypeInfo info) {
  auto& r = registry();
  TypeInfo* stored = nullptr;
  if (auto it = r.by_type.find(info.type); it != r.by_type.end()) {
    stored = it->second;  // a bare entry made before registration ran: fill it in place
    // The old name must be dropped before the assignment below overwrites it, or a type registered
    // again under another name would stay listed under both.
    r.by_name.erase(stored->name);
    *stored = std::move(info);
  } else {
    r.types.push_back(std::move(info));
    stored = &r.types.back();
    r.by_type[stored->type] = stored;
  }
  r.by_name[stored->name] = stored;
  return *stored;
}

// Lists named registrations in name order, since it walks the sorted name index; bare entries are
// left out.
std::vector<const TypeInfo*> TypeRegistry::all() {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, t] : registry().by_name) out.push_back(t);
  return out;
}

namespace detail {

// A registered name wins. Otherwise the demangled name loses everything up to its last scope mark,
// so gw::SceneObject becomes SceneObject; if demangling fails, the raw name is used.
std::string display_type_name(std::type_index t) {
  if (const auto it = registry().by_type.find(t); it != registry().by_type.end() && !it->second->name.empty())
    return it->second->name;
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string s = status == 0 && d ? d : t.name();
  // The demangler allocates its result with malloc, so it is released with free.
  std::free(d);
  if (auto colon = s.rfind("::"); colon != std::string::npos) s = s.substr(colon + 2);
  return s;
}

// The pointer must address a member of exactly the type the kind stands for, as the casts cannot
// check it. Each value is converted before it is assigned, so a failed conversion leaves the
// member alone.
void set_json_value(FieldKind kind, void* m, const nlohmann::json& j) {
  switch (kind) {
    case FieldKind::Bool: *static_cast<bool*>(m) = j.get<bool>(); break;
    case FieldKind::Int: *static_cast<int*>(m) = to_int(j); break;
    case FieldKind::Float: *static_cast<float*>(m) = j.get<float>(); break;
    case FieldKind::String: *static_cast<std::string*>(m) = j.get<std::string>(); break;
    case FieldKind::Vec3: *static_cast<glm::vec3*>(m) = to_vec3(j); break;
    case FieldKind::IntList: *static_cast<std::vector<int>*>(m) = j.get<std::vector<int>>(); break;
    case FieldKind::FloatList: *static_cast<std::vector<float>*>(m) = j.get<std::vector<float>>(); break;
    case FieldKind::StringList: *static_cast<std::vector<std::string>*>(m) = j.get<std::vector<std::string>>(); break;
    case FieldKind::Vec3List: {
      if (!j.is_array()) throw std::invalid_argument("expected a list of [x, y, z]");
      // Built aside so that a bad entry halfway through cannot leave a partly filled list in the
      // component.
      std::vector<glm::vec3> v;
      for (const auto& e : j) v.push_back(to_vec3(e));
      *static_cast<std::vector<glm::vec3>*>(m) = std::move(v);
      break;
    }
    // References are set through set_refs and enumerations through enum_value, so neither kind
    // belongs here.
    default: throw std::invalid_argument("not a value field");
  }
}

// With the names Mission1, Mission2 and Mission3, both "Mission2" and 1 give 1, while 3, -1 and
// 1.0 are refused. Name matching is exact.
int enum_value(const std::vector<std::string>& names, const nlohmann::json& j, int current) {
  const long long count = static_cast<long long>(names.size());
  if (j.is_number_integer()) {
    const auto n = j.get<long long>();
    if (n >= 0 && n < count) return static_cast<int>(n);
  } else if (j.is_string()) {
    const auto it = std::find(names.begin(), names.end(), j.get<std::string>());
    if (it != names.end()) return static_cast<int>(it - names.begin());
  }
  std::string choices;
  for (const auto& n : names) choices += (choices.empty() ? "" : ", ") + n;
  // Shows the kept value by name if it has one, so the message reads like the scene file.
  const nlohmann::json kept = enum_json(names, current);
  throw std::invalid_argument(j.dump() + " is not one of " + choices + " (or 0.." + std::to_string(count - 1) +
                              "); it stays " + (kept.is_string() ? kept.get<std::string>() : kept.dump()));
}

// A value without a name is returned as its number instead of failing, which lets enum_value use
// this while building its error message.
nlohmann::json enum_json(const std::vector<std::string>& names, int value) {
  if (value >= 0 && static_cast<std::size_t>(value) < names.size()) return names[static_cast<std::size_t>(value)];
  return value;
}

// Mirrors set_json_value, with vectors written as the three-number arrays that to_vec3 accepts.
// Kinds that are not plain values give null instead of throwing.
nlohmann::json get_json_value(FieldKind kind, const void* m) {
  switch (kind) {
    case FieldKind::Bool: return *static_cast<const bool*>(m);
    case FieldKind::Int: return *static_cast<const int*>(m);
    case FieldKind::Float: return *static_cast<const float*>(m);
    case FieldKind::String: return *static_cast<const std::string*>(m);
    case FieldKind::Vec3: {
      const auto& v = *static_cast<const glm::vec3*>(m);
      return nlohmann::json::array({v.x, v.y, v.z});
    }
    case FieldKind::IntList: return *static_cast<const std::vector<int>*>(m);
    case FieldKind::FloatList: return *static_cast<const std::vector<float>*>(m);
    case FieldKind::StringList: return *static_cast<const std::vector<std::string>*>(m);
    case FieldKind::Vec3List: {
      nlohmann::json a = nlohmann::json::array();
      for (const auto& v : *static_cast<const std::vector<glm::vec3>*>(m)) a.push_back({v.x, v.y, v.z});
      return a;
    }
    default: return nullptr;
  }
}

}  // namespace detail
}  // namespace gw
