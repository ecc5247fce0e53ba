#include "platform/anim/animator.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

bool Animator::get_bool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

bool Animator::consume_trigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end()) return false;
  triggers_.erase(it);
  return true;
}

GW_COMPONENT_NO_FIELDS(Animator);

}  // namespace gw
