#include "tasks/pipeline/buldozer_worker.hpp"

#include "platform/anim/animator.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"

namespace {
constexpr double kWaterStopsSeconds = 3.0;  // game time from the press to the water stopping
constexpr double kFinishSeconds = 3.0;      // and from there to level complete
}  // namespace

void BuldozerWorker::on_start() { anim = gw::Ref<gw::Animator>(object().get_component<gw::Animator>()); }

void BuldozerWorker::work() {
  // The figure starts inactive in the hand, so a press before it was ever shown finds it here.
  if (!anim) anim = gw::Ref<gw::Animator>(object().get_component<gw::Animator>());
  if (anim) anim->set_trigger("HitHammer");
  start_sequence(stop_water());
}

gw::Sequence BuldozerWorker::stop_water() {
  co_await gw::wait_seconds(kWaterStopsSeconds);
  gw::set_active(Water, false);
  co_await gw::wait_seconds(kFinishSeconds);
  pipeline::complete_level(engine());
}

void BuldozerWorker::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::Animator>()) out.problem(*this, "the worker needs an Animator");
}

GW_COMPONENT(BuldozerWorker, [](gw::TypeBuilder<BuldozerWorker>& t) {
  t.field("anim", &BuldozerWorker::anim).runtime();
  t.field("Water", &BuldozerWorker::Water);
  t.method("work", &BuldozerWorker::work);
});
