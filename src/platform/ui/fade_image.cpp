/*
 * Moves an Image's alpha a step each frame towards the end that the Animator's two booleans
 * choose, and switches its taps to match.
 */
#include "platform/ui/fade_image.hpp"

#include <algorithm>

#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/image.hpp"

namespace gw {

void FadeImage::on_frame() {
  Image* image = object().get_component<Image>();
  const Animator* animator = object().get_component<Animator>();
  if (!image || !animator) return;
  // With neither boolean set the target is the present alpha, so the image holds still. If both
  // are set, fading in wins.
  float target = image->alpha;
  if (animator->get_bool(fade_in)) target = 1.0f;
  else if (animator->get_bool(fade_out)) target = 0.0f;
  // A 0.03 s frame at 0.6 s gives a step of 0.05. The floor keeps zero seconds from dividing by
  // zero, and the min and max below stop the step from passing the target.
  const float step = engine().time().unscaled_delta() / std::max(seconds, 0.001f);
  image->alpha = image->alpha < target ? std::min(target, image->alpha + step) : std::max(target, image->alpha - step);
  image->raycast_target = image->alpha > 0.5f;
}

GW_COMPONENT(FadeImage, [](TypeBuilder<FadeImage>& t) {
  t.field("fade_in", &FadeImage::fade_in).hint("Animator boolean");
  t.field("fade_out", &FadeImage::fade_out).hint("Animator boolean");
  t.field("seconds", &FadeImage::seconds).hint("real s, clear to opaque");
});

}  // namespace gw
