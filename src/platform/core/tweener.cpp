/*
 * Moves object properties toward a target by eased interpolation. Starting a tween captures the
 * current value and the game time; each later pass works out the elapsed fraction from that start
 * instead of adding steps, so uneven frames do not build up error. Values go through the
 * transform's local getters and setters, which also mark the world pose stale. Ended tweens are
 * only flagged during the pass and erased after it.
 */
#include "platform/core/tweener.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace gw {

float Tweener::ease(Easing e, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (e) {
    case Easing::Linear: return t;
    case Easing::InQuad: return t * t;
    case Easing::OutQuad: return t * (2.0f - t);
    // The two halves meet at 0.5: an input of 0.25 gives 0.125 and 0.75 gives 0.875.
    case Easing::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
  }
  return t;
}

namespace {
glm::vec3 read(SceneObject& o, Tweener::Property p) {
  switch (p) {
    case Tweener::Property::LocalPosition: return o.transform().local_position();
    case Tweener::Property::LocalEuler: return o.transform().local_euler();
    case Tweener::Property::LocalScale: return o.transform().local_scale();
  }
  return {};
}
void write(SceneObject& o, Tweener::Property p, const glm::vec3& v) {
  switch (p) {
    case Tweener::Property::LocalPosition: o.transform().set_local_position(v); break;
    case Tweener::Property::LocalEuler: o.transform().set_local_euler(v); break;
    case Tweener::Property::LocalScale: o.transform().set_local_scale(v); break;
  }
}
}  // namespace

void Tweener::start(Component& owner, SceneObject& target, Property p, glm::vec3 to, float seconds,
                    std::function<void()> done) {
  glm::vec3 from = read(target, p);
  if (p == Property::LocalEuler) {
    // Angles read back in 0..360: turn each axis the short way round, so a bucket at -70 (read
    // as 290) comes back to 0 through -35, not through 145.
    for (int i = 0; i < 3; ++i) {
      // From 10 to 350 the difference is -340, which becomes 20, so the tween runs from 370 down
      // to 350. An exact half turn ends up as +180 whichever sign it had.
      float d = std::fmod(from[i] - to[i], 360.0f);
      if (d > 180.0f) d -= 360.0f;
      if (d <= -180.0f) d += 360.0f;
      from[i] = to[i] + d;
    }
  }
  tweens_.push_back({target.weak_from_this(), owner.weak_from_this(), p, from, to, owner.engine().time().game_time(),
                     std::max(0.0f, seconds), std::move(done)});
}

void Tweener::advance(double now) {
  const std::size_t n = tweens_.size();  // tweens started by a completion begin next frame
  for (std::size_t i = 0; i < n; ++i) {
    Tween& tw = tweens_[i];
    if (tw.finished) continue;
    auto target = tw.target.lock();
    if (!target || target->destroyed()) {
      tw.finished = true;
      continue;
    }
    // A zero duration counts as complete, which also avoids dividing by zero.
    const double t = tw.duration <= 0 ? 1.0 : (now - tw.start) / tw.duration;
    // The small tolerance keeps rounding in the time subtraction from delaying the end by a frame.
    if (t + 1e-9 < 1.0) {
      write(*target, tw.property, glm::mix(tw.from, tw.to, ease(kDefaultEasing, static_cast<float>(t))));
      continue;
    }
    // The exact target is written before the completion runs, so a tween started there on the same
    // property begins from the final value.
    write(*target, tw.property, tw.to);
    tw.finished = true;
    auto owner = tw.owner.lock();
    if (tw.done && owner && !owner->destroyed()) {
      auto done = std::move(tw.done);  // the vector may grow inside the callback
      done();
    }
  }
  std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
}

}  // namespace gw
