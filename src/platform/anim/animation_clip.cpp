/*
 * Poses scene objects from keyframes stored in flat arrays. sample() finds the pair of keys around
 * a time once, then uses that pair and blend factor for every channel. It relies on well_formed()
 * for its indexing, and check() uses the same test to report a bad clip.
 */
#include "platform/anim/animation_clip.hpp"

#include <algorithm>

#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw {
namespace {

enum class Channel { Position, Rotation, Scale, Unknown };

Channel channel_of(const std::string& s) {
  if (s == "position") return Channel::Position;
  if (s == "rotation") return Channel::Rotation;
  if (s == "scale") return Channel::Scale;
  return Channel::Unknown;
}

}  // namespace

bool AnimationClip::well_formed() const {
  // Empty times are refused first, which makes front() and back() valid. Two channels with three
  // times need exactly six values.
  if (times.empty() || targets.size() != channels.size() || values.size() != channels.size() * times.size())
    return false;
  if (times.front() < 0.0f) return false;
  // Equal times are refused as well, which keeps the division in sample() from dividing by zero.
  for (std::size_t i = 1; i < times.size(); ++i)
    if (!(times[i] > times[i - 1])) return false;
  return std::none_of(channels.begin(), channels.end(),
                      [](const std::string& c) { return channel_of(c) == Channel::Unknown; });
}

void AnimationClip::sample(float seconds) const {
  if (!well_formed()) return;
  const std::size_t n = times.size();
  // The key at or before `seconds`, and how far it is toward the next.
  std::size_t k = 0;
  float f = 0.0f;
  if (seconds >= times.back()) {
    k = n - 1;
  } else if (seconds > times.front()) {
    // upper_bound finds the first key later than `seconds`. With times 0, 0.5, 1 and 0.75 seconds
    // that is index 2, so k is 1 and f is 0.5.
    k = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), seconds) - times.begin()) - 1;
    f = (seconds - times[k]) / (times[k + 1] - times[k]);
  }
  for (std::size_t c = 0; c < channels.size(); ++c) {
    SceneObject* part = targets[c].get();
    // A channel whose target is gone is skipped and the others still pose.
    if (!part) continue;
    const glm::vec3& a = values[c * n + k];
    // The last key has no successor: the next value would belong to the following channel or lie
    // past the end.
    const glm::vec3 v = k + 1 < n ? glm::mix(a, values[c * n + k + 1], f) : a;
    Transform& t = part->transform();
    switch (channel_of(channels[c])) {
      case Channel::Position: t.set_local_position(v); break;
      case Channel::Rotation: t.set_local_euler(v); break;
      case Channel::Scale: t.set_local_scale(v); break;
      case Channel::Unknown: break;
    }
  }
}

void AnimationClip::check(SceneCheck& out) const {
  if (name.empty()) out.problem(*this, "the clip has no name");
  if (!well_formed())
    out.problem(*this, "clip \"" + name + "\" is malformed: it needs ascending times from 0, a known channel " +
                           "(position, rotation, scale) per target and channels x times values");
}

GW_COMPONENT(AnimationClip, [](TypeBuilder<AnimationClip>& t) {
  t.field("name", &AnimationClip::name);
  t.field("times", &AnimationClip::times).hint("seconds");
  t.field("targets", &AnimationClip::targets);
  t.field("channels", &AnimationClip::channels).hint("position, rotation or scale");
  t.field("values", &AnimationClip::values).hint("metres, degrees or factors");
});

}  // namespace gw
