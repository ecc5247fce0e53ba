#pragma once
// The maker's own full-screen interstitial: the picture and title of one of the maker's other
// games, a button that opens the game's store page (goPromoGame) and one that closes it
// (closePromoGame). The ad service makes it once per run from assets/prefabs/cross_promo.json
// and shows it through showVelkaAds(). It reads the promotion feed when it is first active,
// downloads the picked game's picture ahead of time, and fetches again on every close, so each
// showing promotes the next game of the feed.
//
// Expected structure: this object is a child of an object carrying a PromoCanvas, and carries
// an Image whose alpha stands for the whole interstitial's (0 hidden, 1 shown) until the UI has
// canvas groups. The title and picture are txtTitle and imgPromo512 when set, else the objects
// named "_t8t_title" (a Text) and "_promo512" (an Image). The picture is held in the
// PictureRegistry under "promo:<address>" and named by imgPromo512's sprite.

#include <memory>
#include <string>

#include "platform/core/ref.hpp"
#include "promo/rotating_feed_reader.hpp"

namespace gw {
class HttpRequest;
class Image;
class Text;
}  // namespace gw
class PromoCanvas;

class CrossPromo : public RotatingFeedReader {
public:
  std::shared_ptr<gw::HttpRequest> www;  // the picture request of the last setThumb(); runtime
  gw::Ref<PromoCanvas> thisCanv;         // the parent's canvas, found at each fetch
  gw::Ref<gw::Text> txtTitle;            // receives the picked game's title
  gw::Ref<gw::Image> imgPromo512;        // receives the picked game's picture
  bool wasPaused = false;                // kept for the scenes' sake; nothing reads it
  bool network = false;                  // a feed has been read once; never reset

  static double pickGame;  // the rotation of every CrossPromo of the run

  void on_create() override;
  void check(gw::SceneCheck& out) const override;

  void requestVelkaAds();  // fetches the feed again
  void showVelkaAds();     // shows the interstitial when a picture is ready
  void goPromoGame();      // opens the game's page, then closes
  void closePromoGame();   // hides and fetches the next game

  gw::Sequence setThumb() override;

protected:
  void prepare() override;
  void finish_feed() override { network = true; }
  std::string error_prefix() const override { return "Velka Interstitial ERROR: "; }
  std::string self_match_line() const override { return "name matched intersitial"; }
  double& pick_counter() override { return pickGame; }

private:
  void set_alpha(float a);          // the interstitial's Image, standing in for a canvas group
  void raise_above_every_canvas();  // its canvas over every other one of the scene
};
