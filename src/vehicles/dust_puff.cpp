/*
 * Poses the object's children from one running time, as offsets from poses recorded when the
 * component is enabled. Enabling records and places them, each frame advances the time and places
 * them again, and disabling puts the recorded poses back. Children and poses are paired by index,
 * so the order of the children must not change in between.
 */
#include "vehicles/dust_puff.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_time.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/render/renderer.hpp"

namespace {
constexpr float kGravity = 9.81f;
}

void DustPuff::on_enable() {
  // Recorded before place() moves anything; a pose read later would already contain an offset and
  // be restored as the scene's.
  rest_.clear();
  for (const auto& c : object().children())
    rest_.push_back({c->transform().local_position(), c->transform().local_scale()});
  time_ = 0.0f;
  place(0.0f);
  hidden_.clear();
  const gw::Renderer* view = service<gw::Renderer>();
  if (view && view->quality() == gw::Renderer::Quality::Low) {
    const auto& kids = object().children();
    // Takes children 1, 3, 5 and so on. Those already inactive are not listed, so on_disable does
    // not switch them on.
    for (std::size_t i = 1; i < kids.size(); i += 2)
      if (kids[i]->active_self()) hidden_.emplace_back(kids[i].get());
    for (const auto& o : hidden_) o->set_active(false);
  }
}

void DustPuff::on_disable() {
  for (const auto& o : hidden_)
    if (o) o->set_active(true);
  hidden_.clear();
  const auto& kids = object().children();
  for (std::size_t i = 0; i < kids.size() && i < rest_.size(); ++i) {
    kids[i]->transform().set_local_position(rest_[i].position);
    kids[i]->transform().set_local_scale(rest_[i].scale);
  }
}

void DustPuff::on_frame() {
  time_ += time().delta();
  place(time_);
}

// Child i of n runs its life i/n of a life behind the first, so that one is always starting.
void DustPuff::place(float t) {
  const auto& kids = object().children();
  const std::size_t n = std::min(kids.size(), rest_.size());
  // The lower bound keeps the division by life valid when seconds is zero or negative.
  const float life = std::max(seconds, 0.05f);
  for (std::size_t i = 0; i < n; ++i) {
    // With four children and a life of 1.2 s, at t = 0.6 child 0 is at phase 0.5, and child 3 at
    // 1.25, wrapped to 0.25.
    float phase = t / life + static_cast<float>(i) / static_cast<float>(n);
    phase -= std::floor(phase);
    gw::Transform& tr = kids[i]->transform();
    if (fall) {
      const float s = phase * life;
      tr.set_local_position(rest_[i].position - glm::vec3(0.0f, 0.5f * kGravity * s * s, 0.0f));
      tr.set_local_scale(rest_[i].scale);
    } else {
      // Swells from a third of its size, and thins to nothing over the last part of its life.
      const float size = (0.35f + (swell - 0.35f) * phase) * std::min(1.0f, 4.0f * (1.0f - phase));
      tr.set_local_position(rest_[i].position + glm::vec3(0.0f, rise * phase, 0.0f));
      // With swell 1.8 the size is about 1.44 at phase 0.75, where thinning begins, and 1.655 *
      // 0.4 = 0.66 at phase 0.9.
      tr.set_local_scale(rest_[i].scale * size);
    }
  }
}

GW_COMPONENT(DustPuff, [](gw::TypeBuilder<DustPuff>& t) {
  t.field("seconds", &DustPuff::seconds).hint("one puff's life, game time");
  t.field("rise", &DustPuff::rise).hint("metres");
  t.field("swell", &DustPuff::swell);
  t.field("fall", &DustPuff::fall).hint("the children drop as clods of dirt");
});
