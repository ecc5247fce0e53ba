#pragma once
// An animation state machine's parameters: booleans and triggers by name. Clips and
// transitions read them; scripts only set them.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/component.hpp"

namespace gw {

class Animator : public Component {
public:
  void set_bool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
  bool get_bool(std::string_view name) const;
  void set_trigger(std::string_view name) { triggers_.insert(std::string(name)); }
  // Takes a trigger if set (a transition uses it up).
  bool consume_trigger(std::string_view name);

private:
  std::map<std::string, bool, std::less<>> bools_;
  std::set<std::string, std::less<>> triggers_;
};

}  // namespace gw
