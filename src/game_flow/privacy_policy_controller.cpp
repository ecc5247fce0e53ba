#include "game_flow/privacy_policy_controller.hpp"

#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"
#include "platform/store/key_value_store.hpp"

namespace {
void load_next_scene(gw::Engine& e) { e.load_scene(e.scene_index() + 1); }
}  // namespace

std::string PrivacyPolicyController::PrivacyPolicyLink() {
  return gw::App::setting("privacy_policy_url", "https://groundworks.example/privacy");
}

void PrivacyPolicyController::on_start() {
  if (gw::KeyValueStore::global().get_int("PolicyAgreed", 0) != 1) return;  // wait for a button
  object().set_active(false);
  load_next_scene(engine());
}

void PrivacyPolicyController::OnClickContinueButton() {
  load_next_scene(engine());
  // Not flushed here: the next progress write (at the latest when the main menu opens) or the
  // orderly end of the run makes it permanent.
  gw::KeyValueStore::global().set_int("PolicyAgreed", 1);
  object().set_active(false);
}

void PrivacyPolicyController::OnClickQuitButton() { gw::App::request_quit(); }

void PrivacyPolicyController::OnClickPrivayButton() { gw::App::open_url(PrivacyPolicyLink()); }

GW_COMPONENT(PrivacyPolicyController, [](gw::TypeBuilder<PrivacyPolicyController>& t) {
  t.method("OnClickContinueButton", &PrivacyPolicyController::OnClickContinueButton);
  t.method("OnClickQuitButton", &PrivacyPolicyController::OnClickQuitButton);
  t.method("OnClickPrivayButton", &PrivacyPolicyController::OnClickPrivayButton);
});
