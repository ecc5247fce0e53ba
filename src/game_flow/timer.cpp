#include "game_flow/timer.hpp"

#include <string>

#include "game_flow/flow_names.hpp"
#include "game_flow/game_manager.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/text.hpp"

void Timer::on_start() {
  if (timeTxt)
    if (gw::SceneObject* display = timeTxt->object().parent()) display->set_active(true);
  invoke_repeating(ops::kUpdateTime, kTickSeconds, kTickSeconds);
}

void Timer::UpdateTime() {
  if (time > 0) {
    --time;  // reaching 0 shows "0"; the level fails on the tick after
    if (timeTxt) timeTxt->text = std::to_string(time);
    return;
  }
  // A starting value below zero counts as run out rather than counting away from zero for ever.
  time = 0;
  if (timeTxt) timeTxt->text = "0";
  if (GameManager* gm = GameManager::of(engine())) gm->GameOver();
}

void Timer::check(gw::SceneCheck& out) const {
  if (timeTxt && !timeTxt->object().parent()) out.problem(*this, "timeTxt needs a parent (the timer display)");
}

GW_COMPONENT(Timer, [](gw::TypeBuilder<Timer>& t) {
  t.field("time", &Timer::time).hint("s");
  t.field("timeTxt", &Timer::timeTxt);
  t.method(ops::kUpdateTime, &Timer::UpdateTime);
});
