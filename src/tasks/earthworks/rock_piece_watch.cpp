#include "tasks/earthworks/rock_piece_watch.hpp"

#include <sstream>

#include "game_flow/game_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/rigidbody.hpp"

void RockPieceWatch::on_start() { totalChild = static_cast<float>(object().child_count()); }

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
  if (GameManager* gm = GameManager::of(engine())) gm->LevelComplete();
  if (driller)
    if (auto* body = driller->get_component<gw::Rigidbody>()) body->freeze_all_constraints();
}
