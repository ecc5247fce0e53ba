/*
 * Compares the number of things held with the previous frame's number and plays a clip when it
 * differs. on_enable() sets the starting number, so on_frame() reports only later changes.
 */
#include "tasks/hold_sounds.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

int HoldSounds::held() const {
  int n = children ? static_cast<int>(object().child_count()) : 0;
  for (const auto& load : loads)
    if (load && load->active_self()) ++n;
  return n;
}

void HoldSounds::on_enable() { held_ = held(); }

void HoldSounds::on_frame() {
  const int now = held();
  // Only the total counts: one load going off as another comes on is no change.
  if (now == held_) return;
  const bool gained = now > held_;
  // Stored before the silent return below, so a change without a clip is still counted just once.
  held_ = now;
  ++(gained ? gains : losses);
  const std::string& clip = gained ? gainClip : lossClip;
  auto* source = object().get_component<gw::AudioSource>();
  if (clip.empty() || !source) return;
  source->clip = clip;
  source->play();
}

void HoldSounds::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::AudioSource>()) out.problem(*this, "no AudioSource beside it");
}

GW_COMPONENT(HoldSounds, [](gw::TypeBuilder<HoldSounds>& t) {
  t.field("loads", &HoldSounds::loads).optional();
  t.field("children", &HoldSounds::children);
  t.field("gainClip", &HoldSounds::gainClip);
  t.field("lossClip", &HoldSounds::lossClip);
  t.field("gains", &HoldSounds::gains).runtime();
  t.field("losses", &HoldSounds::losses).runtime();
});
