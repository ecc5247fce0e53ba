#pragma once
// An animation state machine's parameters, booleans and triggers by name, and the simple rules
// by which they choose the clip that the ClipPlayer on the same object plays. Scripts only set
// the parameters.
//
//   {"type": "Animator", "default_clip": "Idle",
//    "rules": ["trigger HitHammer -> Hit", "bool hold -> Hold loop", "bool walking -> Walk"]}
//
// A rule reads "bool NAME -> CLIP [once|loop]" or "trigger NAME -> CLIP [once|loop]"; bool rules
// loop unless told otherwise, trigger rules play once. Every frame:
//   - a trigger that has a rule is used up and starts its clip from the beginning (the first such
//     rule wins); that clip then plays out before the bool rules are looked at again;
//   - otherwise the first bool rule whose parameter is true is the one that holds, or none; when
//     that changes, the clip of the rule that now holds starts (with none, `default_clip` loops,
//     and with no default clip the player is left as it is).
// Rules act on changes only, so a script driving the same ClipPlayer itself is not overridden
// while the parameters stay put. Triggers without a rule stay set for the scripts that read them.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"

namespace gw {

class Animator : public Component {
public:
  std::vector<std::string> rules;
  std::string default_clip;  // loops while no bool rule holds; empty: none

  void set_bool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
  bool get_bool(std::string_view name) const;
  void set_trigger(std::string_view name) { triggers_.insert(std::string(name)); }
  // Takes a trigger if set (a transition uses it up).
  bool consume_trigger(std::string_view name);

  void on_frame() override;
  void check(SceneCheck& out) const override;

private:
  struct Rule {
    bool trigger = false;
    std::string parameter;
    std::string clip;
    bool once = false;
  };
  static bool parse(std::string_view text, Rule& out);
  void parse_rules();

  std::map<std::string, bool, std::less<>> bools_;
  std::set<std::string, std::less<>> triggers_;
  std::vector<Rule> parsed_;
  std::vector<std::string> parsed_from_;  // the rule texts parsed_ was made from
  int holding_ = -2;                      // the rule last acted on; -1 none; -2 not yet looked
  bool trigger_playing_ = false;          // a trigger's clip is playing out
};

}  // namespace gw
