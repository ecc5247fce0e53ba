/*
 * Reads the rule texts into parsed rules, then on each frame lets trigger rules choose a clip
 * first and bool rules second, and hands the choice to the ClipPlayer. The index of the rule last
 * acted on is kept between frames, so the bool rules touch the player only when their outcome
 * changes. The scene check uses the same parser, so a rule it reports as unreadable is one the
 * frame step skips.
 */
#include "platform/anim/animator.hpp"

#include <sstream>

#include "platform/anim/clip_player.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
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

bool Animator::parse(std::string_view text, Rule& out) {
  std::istringstream in{std::string(text)};
  std::string kind, arrow, wrap, extra;
  // Words are split at white space, so the arrow needs blanks round it: "bool a->b" fails. On
  // failure `out` may be half filled, and callers drop it.
  if (!(in >> kind >> out.parameter >> arrow >> out.clip) || arrow != "->") return false;
  if (kind != "bool" && kind != "trigger") return false;
  out.trigger = kind == "trigger";
  out.once = out.trigger;
  if (in >> wrap) {
    if (wrap != "once" && wrap != "loop") return false;
    out.once = wrap == "once";
  }
  return !(in >> extra);
}

void Animator::parse_rules() {
  if (parsed_from_ == rules) return;
  parsed_.clear();
  for (const std::string& r : rules) {
    Rule rule;
    // Unreadable rules are left out, so holding_ counts within parsed_, not within `rules`.
    if (parse(r, rule)) parsed_.push_back(rule);
  }
  parsed_from_ = rules;
  // Old indexes may now mean other rules; -2 equals no possible choice, so the next bool pass acts
  // afresh.
  holding_ = -2;
}

void Animator::on_frame() {
  if (rules.empty() && default_clip.empty()) return;
  ClipPlayer* player = object().get_component<ClipPlayer>();
  if (!player) return;
  parse_rules();
  auto start = [player](const std::string& clip, bool once, bool from_start) {
    player->set_clip(clip);
    player->set_wrap(once ? ClipPlayer::Wrap::Once : ClipPlayer::Wrap::Loop);
    if (from_start) player->play_from_start();
    else player->play();
  };
  for (std::size_t i = 0; i < parsed_.size(); ++i) {
    const Rule& r = parsed_[i];
    // The kind is tested first so that a bool rule never uses up a trigger of the same name.
    // Triggers of later rules stay set for a later frame.
    if (!r.trigger || !consume_trigger(r.parameter)) continue;
    start(r.clip, r.once, true);
    // A bool pass yields only a bool rule's index or -1, so this value forces a fresh start once
    // the trigger's clip ends.
    holding_ = static_cast<int>(i);
    trigger_playing_ = true;
    return;
  }
  // A trigger rule marked "loop" keeps the bool rules waiting until the player stops or another
  // trigger fires.
  if (trigger_playing_ && player->is_playing()) return;
  trigger_playing_ = false;
  int want = -1;
  for (std::size_t i = 0; i < parsed_.size() && want < 0; ++i)
    if (!parsed_[i].trigger && get_bool(parsed_[i].parameter)) want = static_cast<int>(i);
  if (want == holding_) return;
  holding_ = want;
  if (want >= 0)
    start(parsed_[static_cast<std::size_t>(want)].clip, parsed_[static_cast<std::size_t>(want)].once, false);
  else if (!default_clip.empty()) start(default_clip, false, false);
}

void Animator::check(SceneCheck& out) const {
  if (rules.empty() && default_clip.empty()) return;
  const ClipPlayer* player = object().get_component<ClipPlayer>();
  if (!player) {
    out.problem(*this, "its rules need a ClipPlayer on the same object");
    return;
  }
  for (const std::string& r : rules) {
    Rule rule;
    if (!parse(r, rule))
      out.problem(*this, "rule \"" + r + "\" does not read \"bool|trigger NAME -> CLIP [once|loop]\"");
    else if (!player->find_clip(rule.clip)) out.problem(*this, "rule \"" + r + "\" names no clip on this object");
  }
  if (!default_clip.empty() && !player->find_clip(default_clip))
    out.problem(*this, "there is no clip \"" + default_clip + "\" on this object");
}

GW_COMPONENT(Animator, [](TypeBuilder<Animator>& t) {
  t.field("rules", &Animator::rules).hint("bool|trigger NAME -> CLIP [once|loop]");
  t.field("default_clip", &Animator::default_clip);
});

}  // namespace gw
