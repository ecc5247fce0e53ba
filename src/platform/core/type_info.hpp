#pragma once
// What the engine knows of a component type: its name, how to make one, which callbacks it
// overrides, its field table and its named operations.
//
// One table per type drives the scene loader, the scene checker and the inspector. A type is
// registered with one line at the end of its source file:
//
//   GW_COMPONENT(GameManager, [](gw::TypeBuilder<GameManager>& t) {
//     t.field("pnPause", &GameManager::pnPause);
//     t.field("isCompleted", &GameManager::isCompleted).runtime();
//     t.method("btn_pause", &GameManager::btn_pause);
//   });
//
// An enumeration field is given the names of its values 0, 1, 2... in order; scene files write
// the name (a number in range is read too, as older files have it):
//
//     t.field("mission", &MissionAI::mission, {"Mission1", "Mission2", "Mission3"});

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {

class SceneObject;

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vec3,
  Object,
  Component,
  ObjectList,
  ComponentList,
  IntList,
  FloatList,
  StringList,
  Vec3List,
  Enum
};

const char* field_kind_name(FieldKind k);

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  std::string hint;                // unit or meaning, shown by the inspector
  std::string ref_type;            // for component references: the referenced type's name
  bool runtime_only = false;       // state the game sets; never read from scene files
  bool optional = false;           // a reference that may stay unset without the checker complaining
  std::vector<std::string> names;  // for enumerations: the name of each value, from 0

  // Value fields: read from / written to scene-file JSON. set_value throws on a wrong JSON type.
  std::function<void(Component&, const nlohmann::json&)> set_value;
  std::function<nlohmann::json(const Component&)> get_value;
  // Reference fields: one target object (or one per list entry, null for unresolved).
  std::function<void(Component&, const std::vector<SceneObject*>&)> set_refs;
  // How many of the field's references are unset (0 or 1 for single references).
  std::function<int(const Component&)> unset_refs;

  bool is_reference() const {
    return kind == FieldKind::Object || kind == FieldKind::Component || kind == FieldKind::ObjectList ||
           kind == FieldKind::ComponentList;
  }
  bool is_list() const { return kind == FieldKind::ObjectList || kind == FieldKind::ComponentList; }
};

struct MethodInfo {
  std::string name;
  bool takes_int = false;
  std::function<void(Component&, int)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::shared_ptr<Component>()> make;  // empty for types only made in code
  std::uint32_t callbacks = 0;                       // Component::Callback bits it overrides
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;
};

// The one table of all component types.
class TypeRegistry {
public:
  static const TypeInfo* find(std::string_view name);
  static const TypeInfo& find_or_add(std::type_index t, const std::function<TypeInfo()>& make);
  static TypeInfo& add(TypeInfo info);
  static std::vector<const TypeInfo*> all();
};

// Which callbacks T overrides, worked out at compile time: &T::on_frame names Component's
// member exactly when no class between T and Component declares its own.
template <class T>
constexpr std::uint32_t callbacks_of() {
  std::uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::on_physics_step), void (Component::*)()>) m |= Component::kPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::on_frame), void (Component::*)()>) m |= Component::kFrame;
  if constexpr (!std::is_same_v<decltype(&T::on_after_frame), void (Component::*)()>) m |= Component::kAfterFrame;
  if constexpr (!std::is_same_v<decltype(&T::on_ui_draw), void (Component::*)()>) m |= Component::kUiDraw;
  return m;
}

template <class T>
struct is_ref : std::false_type {};
template <class U>
struct is_ref<Ref<U>> : std::true_type {
  using target = U;
};
template <class T>
struct is_ref_vector : std::false_type {};
template <class U>
struct is_ref_vector<std::vector<Ref<U>>> : std::true_type {
  using target = U;
};

// Modifiers for the field just added.
class FieldHandle {
public:
  explicit FieldHandle(FieldInfo& f) : f_(f) {}
  FieldHandle& runtime() {
    f_.runtime_only = true;
    return *this;
  }
  FieldHandle& optional() {
    f_.optional = true;
    return *this;
  }
  FieldHandle& hint(std::string h) {
    f_.hint = std::move(h);
    return *this;
  }

private:
  FieldInfo& f_;
};

namespace detail {
void set_json_value(FieldKind kind, void* member, const nlohmann::json& j);
nlohmann::json get_json_value(FieldKind kind, const void* member);
// An enumeration's value from its name or number; throws, naming the choices and `current`
// (what the field keeps), for anything else.
int enum_value(const std::vector<std::string>& names, const nlohmann::json& j, int current);
// The value's name, or its number when it has none.
nlohmann::json enum_json(const std::vector<std::string>& names, int value);
std::string display_type_name(std::type_index t);
}  // namespace detail

template <class T>
class TypeBuilder {
public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // `member` may belong to a base class of T (a collider's is_trigger, say).
  template <class M, class B>
  FieldHandle field(std::string name, M B::*member) {
    static_assert(std::is_base_of_v<B, T>, "the field must be a member of the component or its bases");
    FieldInfo f;
    f.name = std::move(name);
    if constexpr (is_ref<M>::value) {
      using U = typename is_ref<M>::target;
      f.kind = std::is_same_v<U, SceneObject> ? FieldKind::Object : FieldKind::Component;
      if constexpr (!std::is_same_v<U, SceneObject>) f.ref_type = detail::display_type_name(typeid(U));
      f.set_refs = [member](Component& c, const std::vector<SceneObject*>& objs) {
        static_cast<T&>(c).*member = objs.empty() ? M{} : resolve<U>(objs.front());
      };
      f.unset_refs = [member](const Component& c) { return (static_cast<const T&>(c).*member) ? 0 : 1; };
    } else if constexpr (is_ref_vector<M>::value) {
      using U = typename is_ref_vector<M>::target;
      f.kind = std::is_same_v<U, SceneObject> ? FieldKind::ObjectList : FieldKind::ComponentList;
      if constexpr (!std::is_same_v<U, SceneObject>) f.ref_type = detail::display_type_name(typeid(U));
      f.set_refs = [member](Component& c, const std::vector<SceneObject*>& objs) {
        auto& v = static_cast<T&>(c).*member;
        v.clear();
        for (SceneObject* o : objs) v.push_back(resolve<U>(o));
      };
      f.unset_refs = [member](const Component& c) {
        int n = 0;
        for (const auto& r : static_cast<const T&>(c).*member) n += r ? 0 : 1;
        return n;
      };
    } else {
      f.kind = value_kind<M>();
      const FieldKind kind = f.kind;
      f.set_value = [member, kind](Component& c, const nlohmann::json& j) {
        detail::set_json_value(kind, &(static_cast<T&>(c).*member), j);
      };
    }
    if (!f.is_reference()) {
      const FieldKind kind = f.kind;
      f.get_value = [member, kind](const Component& c) {
        return detail::get_json_value(kind, &(static_cast<const T&>(c).*member));
      };
    }
    info_.fields.push_back(std::move(f));
    return FieldHandle(info_.fields.back());
  }

  // An enumeration: `names` are the names of its values 0, 1, 2... in order.
  template <class M, class B>
  FieldHandle field(std::string name, M B::*member, std::vector<std::string> names) {
    static_assert(std::is_base_of_v<B, T>, "the field must be a member of the component or its bases");
    static_assert(std::is_enum_v<M>, "names are given for enumeration fields only");
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldKind::Enum;
    f.names = std::move(names);
    f.set_value = [member, names = f.names](Component& c, const nlohmann::json& j) {
      M& m = static_cast<T&>(c).*member;
      m = static_cast<M>(detail::enum_value(names, j, static_cast<int>(m)));
    };
    f.get_value = [member, names = f.names](const Component& c) {
      return detail::enum_json(names, static_cast<int>(static_cast<const T&>(c).*member));
    };
    info_.fields.push_back(std::move(f));
    return FieldHandle(info_.fields.back());
  }

  void method(std::string name, void (T::*fn)()) {
    info_.methods.push_back({std::move(name), false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
  }
  void method(std::string name, void (T::*fn)(int)) {
    info_.methods.push_back({std::move(name), true, [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); }});
  }

private:
  template <class U>
  static Ref<U> resolve(SceneObject* o);

  template <class M>
  static constexpr FieldKind value_kind() {
    if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
    else if constexpr (std::is_same_v<M, int>) return FieldKind::Int;
    else if constexpr (std::is_same_v<M, float>) return FieldKind::Float;
    else if constexpr (std::is_same_v<M, std::string>) return FieldKind::String;
    else if constexpr (std::is_same_v<M, glm::vec3>) return FieldKind::Vec3;
    else if constexpr (std::is_same_v<M, std::vector<int>>) return FieldKind::IntList;
    else if constexpr (std::is_same_v<M, std::vector<float>>) return FieldKind::FloatList;
    else if constexpr (std::is_same_v<M, std::vector<std::string>>) return FieldKind::StringList;
    else if constexpr (std::is_same_v<M, std::vector<glm::vec3>>) return FieldKind::Vec3List;
    else static_assert(sizeof(M) == 0, "field type not supported by the field table (an enumeration needs its names)");
  }

  TypeInfo& info_;
};

// The type information of T, registered or not (types made only in code get a bare entry).
template <class T>
const TypeInfo& type_of() {
  static const TypeInfo& info = TypeRegistry::find_or_add(typeid(T), [] {
    TypeInfo t;
    t.name = detail::display_type_name(typeid(T));
    t.type = typeid(T);
    t.callbacks = callbacks_of<T>();
    return t;
  });
  return info;
}

template <class T, class F>
bool register_component(const char* name, F&& describe) {
  TypeInfo t;
  t.name = name;
  t.type = typeid(T);
  t.callbacks = callbacks_of<T>();
  if constexpr (std::is_default_constructible_v<T>) t.make = [] { return std::make_shared<T>(); };
  TypeInfo& stored = TypeRegistry::add(std::move(t));
  TypeBuilder<T> b(stored);
  describe(b);
  return true;
}

}  // namespace gw

#define GW_COMPONENT(Type, ...) \
  [[maybe_unused]] static const bool gw_registered_##Type = ::gw::register_component<Type>(#Type, __VA_ARGS__)

#define GW_COMPONENT_NO_FIELDS(Type) GW_COMPONENT(Type, [](::gw::TypeBuilder<Type>&) {})

#include "platform/core/scene_object.hpp"

namespace gw {
template <class T>
template <class U>
Ref<U> TypeBuilder<T>::resolve(SceneObject* o) {
  if (!o) return {};
  if constexpr (std::is_same_v<U, SceneObject>) return Ref<SceneObject>(o);
  else return Ref<U>(o->template get_component<U>());
}
}  // namespace gw
