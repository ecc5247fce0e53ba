/*
 * Tracks the pieces leaving a parent through its child count. on_start() takes the starting
 * figures, watch_pieces() moves totalChild down and count up one step per call until totalChild no
 * longer exceeds the live count, and objective() works from the live count directly.
 */
#include "tasks/earthworks/rock_piece_watch.hpp"

#include <algorithm>
#include <sstream>

#include "game_flow/game_manager.hpp"
#include "game_flow/preferences.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/rigidbody.hpp"

void RockPieceWatch::on_start() {
  totalChild = static_cast<float>(object().child_count());
  start_pieces_ = pieces_left();
}

bool RockPieceWatch::objective(Objective& out) const {
  const int most = most_left(Preferences::Instance().Level());
  if (most < 0) return false;
  const int need = std::max(0, start_pieces_ - most);
  // With 20 pieces at the start and 5 as the limit, need is 15; at 12 left, 7 remain and done is
  // 8. Below the limit it stays 0.
  const int left = std::clamp(pieces_left() - most, 0, need);
  out.text = "Pieces to break " + std::to_string(left);
  out.done = need - left;
  out.of = need;
  out.target = &object();
  return true;
}

int RockPieceWatch::pieces_left() const { return static_cast<int>(object().child_count()); }

void RockPieceWatch::watch_pieces() {
  if (totalChild <= static_cast<float>(pieces_left())) return;
  totalChild -= 1.0f;
  count += 1.0f;
  std::ostringstream line;
  line << count;  // whole counts print without a decimal point: "1", "2"
  gw::log::write(line.str());
}

void RockPieceWatch::complete_level(gw::SceneObject* driller) {
  if (GameManager* gm = GameManager::Instance()) gm->LevelComplete();
  if (driller)
    if (auto* body = driller->get_component<gw::Rigidbody>()) body->freeze_all_constraints();
}
