#pragma once
// A promotion icon a scene can carry (see PromoElement); its title goes to `gameName`.
// Icons have a rotation of their own: a banner and an icon in one scene both start with the
// feed's first game.

#include "promo/promo_element.hpp"

class PromoIcon : public PromoElement {
public:
  gw::Ref<gw::Text> gameName;  // receives the picked game's title

  static double pickGame;  // the rotation of every PromoIcon of the run

protected:
  gw::Text* title_text() const override { return gameName.get(); }
  std::string error_prefix() const override { return "ICON ERROR: "; }
  std::string self_match_line() const override { return "ICON name matched"; }
  double& pick_counter() override { return pickGame; }
};
