#pragma once
// A promotion banner a scene can carry (see PromoElement); its title goes to `bannerText`.
// Banners have a rotation of their own: a banner and an icon in one scene both start with the
// feed's first game.

#include "promo/promo_element.hpp"

class PromoBanner : public PromoElement {
public:
  gw::Ref<gw::Text> bannerText;  // receives the picked game's title

  static double pickGame;  // the rotation of every PromoBanner of the run

protected:
  gw::Text* title_text() const override { return bannerText.get(); }
  std::string error_prefix() const override { return "Velka icon ERROR: "; }
  std::string self_match_line() const override { return "velka icon name matched"; }
  double& pick_counter() override { return pickGame; }
};
