#pragma once
// A reference to a scene object or component that turns empty once its target is destroyed,
// so a component holding a reference to something another script destroyed reads "none"
// instead of a dangling pointer.

#include <memory>

namespace gw {

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
  Ref(T* p) {
    if (p) ptr_ = std::static_pointer_cast<T>(p->shared_from_this());
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.weak()) {}

  T* get() const { return alive() ? ptr_.lock().get() : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { ptr_.reset(); }
  const std::weak_ptr<T>& weak() const { return ptr_; }

private:
  bool alive() const;  // defined below for the types that can be destroyed
  std::weak_ptr<T> ptr_;
};

// A destroyed object stays allocated until every shared owner lets go, but it must read as
// gone at once; types with a destroyed() flag are checked for it.
template <class T>
bool Ref<T>::alive() const {
  auto p = ptr_.lock();
  if (!p) return false;
  if constexpr (requires(const T& t) { t.destroyed(); }) return !p->destroyed();
  return true;
}

}  // namespace gw
