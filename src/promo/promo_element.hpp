#pragma once
// A small promotion a scene can carry (PromoBanner, PromoIcon): a picture and a title of one of
// the maker's other games. It reads the promotion feed when its scene starts, stays invisible
// until the picked game's picture has arrived, and shows it then. Tapping it (goPromoGame, the
// element's tap action) opens the game's store page and loads the next game.
//
// Its object carries an Image whose alpha stands for the whole element's until the UI has
// canvas groups: 0 while the feed and picture load, 1 once shown. The picture goes to
// promoImage through the PictureRegistry ("promo:<address>" as the sprite).

#include "platform/core/ref.hpp"
#include "promo/rotating_feed_reader.hpp"

namespace gw {
class Image;
class Text;
}  // namespace gw

class PromoElement : public RotatingFeedReader {
public:
  gw::Ref<gw::Image> promoImage;  // receives the picture

  void on_start() override;
  void check(gw::SceneCheck& out) const override;

  void goPromoGame();
  gw::Sequence setThumb() override;

protected:
  virtual gw::Text* title_text() const = 0;  // bannerText or gameName
  void prepare() override { set_alpha(0); }
  bool shown_elsewhere(const std::string& store_page) const override;
  std::string thumb_line() const override { return "starting thumb setting : " + thumbURL; }

private:
  void set_alpha(float a);
};
