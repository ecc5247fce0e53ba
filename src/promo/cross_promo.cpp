#include "promo/cross_promo.hpp"

#include <algorithm>
#include <limits>

#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/net/http_request.hpp"
#include "platform/picture/picture_registry.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "promo/promo_canvas.hpp"

double CrossPromo::pickGame = 0;

void CrossPromo::on_create() { start_sequence(fetchFeed()); }

void CrossPromo::set_alpha(float a) {
  if (gw::Image* group = object().get_component<gw::Image>()) group->alpha = a;
}

void CrossPromo::prepare() {
  gw::Engine& engine = gw::Engine::current();
  thisCanv = object().parent() ? gw::Ref<PromoCanvas>(object().parent()->get_component<PromoCanvas>()) : nullptr;
  if (!txtTitle)
    if (gw::SceneObject* o = engine.find("_t8t_title")) txtTitle = gw::Ref<gw::Text>(o->get_component<gw::Text>());
  if (!imgPromo512)
    if (gw::SceneObject* o = engine.find("_promo512")) imgPromo512 = gw::Ref<gw::Image>(o->get_component<gw::Image>());
  if (PromoCanvas* own = thisCanv.get()) {
    // Above every canvas there is now, its own included: each one at or above it lifts it past.
    for (PromoCanvas* c : engine.find_components<PromoCanvas>())
      if (c->sortingOrder >= own->sortingOrder && c->sortingOrder < std::numeric_limits<int>::max())
        own->sortingOrder = c->sortingOrder + 1;
    own->set_enabled(false);
  }
  set_alpha(0);
}

gw::Sequence CrossPromo::setThumb() {
  const std::shared_ptr<gw::HttpRequest> request = gw::HttpRequest::get(thumbURL, gw::HttpRequest::Kind::Picture);
  www = request;
  if (txtTitle) txtTitle->text = promoText;
  // A plain pointer in the condition: `request` keeps it alive, and GCC 12 releases what a
  // co_await operand's lambda captures twice, so a captured shared_ptr would be freed early.
  const gw::HttpRequest* pending = request.get();
  co_await gw::wait_until([pending] { return pending->done(); });
}

void CrossPromo::showVelkaAds() {
  if (!network) return;
  if (!www || !www->done()) {
    gw::log::write("no ads available");
    return;
  }
  // A response that is no picture (an error page, say) shows nothing: the decoder has said why.
  const std::shared_ptr<const gw::Picture> picture = www->picture();
  if (!picture) {
    gw::log::write("no ads available");
    return;
  }
  if (thisCanv) thisCanv->set_enabled(true);
  raise_above_every_canvas();
  if (imgPromo512) {
    const std::string name = gw::PictureRegistry::picture_name_for_url(www->url());
    gw::PictureRegistry::put(name, picture);
    imgPromo512->sprite = name;
  }
  set_alpha(1);
}

void CrossPromo::raise_above_every_canvas() {
  gw::Canvas* own = object().parent() ? object().parent()->get_component<gw::Canvas>() : nullptr;
  if (!own) return;
  // Over what this scene draws now, whatever order its canvases were given (the interstitial
  // outlives scene loads, so it is worked out each time it comes up).
  int top = std::numeric_limits<int>::min();
  for (gw::Canvas* c : gw::Engine::current().find_components<gw::Canvas>())
    if (c != own) top = std::max(top, c->sorting_order);
  if (top >= own->sorting_order && top < std::numeric_limits<int>::max()) own->sorting_order = top + 1;
}

void CrossPromo::closePromoGame() {
  set_alpha(0);
  if (thisCanv) thisCanv->set_enabled(false);
  start_sequence(fetchFeed());
}

void CrossPromo::goPromoGame() {
  gw::App::open_url(link);
  closePromoGame();
}

void CrossPromo::requestVelkaAds() { start_sequence(fetchFeed()); }

void CrossPromo::check(gw::SceneCheck& out) const {
  if (!object().parent() || !object().parent()->get_component<PromoCanvas>())
    out.problem(*this, "its parent object carries no PromoCanvas");
  if (!object().get_component<gw::Image>()) out.problem(*this, "no Image on its object to fade it in and out");
}

GW_COMPONENT(CrossPromo, [](gw::TypeBuilder<CrossPromo>& t) {
  t.field("id", &CrossPromo::id);
  t.field("promoText", &CrossPromo::promoText).runtime();
  t.field("thumbURL", &CrossPromo::thumbURL).runtime();
  t.field("link", &CrossPromo::link).runtime();
  t.field("crossPromoXMLUrlIOS", &CrossPromo::crossPromoXMLUrlIOS);
  t.field("crossPromoXMLUrlWeb", &CrossPromo::crossPromoXMLUrlWeb);
  t.field("crossPromoXMLUrlAndroid", &CrossPromo::crossPromoXMLUrlAndroid);
  t.field("thisCanv", &CrossPromo::thisCanv).runtime();
  t.field("txtTitle", &CrossPromo::txtTitle).optional();
  t.field("imgPromo512", &CrossPromo::imgPromo512).optional();
  t.field("wasPaused", &CrossPromo::wasPaused);
  t.field("network", &CrossPromo::network).runtime();
  t.field("countAds", &CrossPromo::countAds);
  t.method("requestVelkaAds", &CrossPromo::requestVelkaAds);
  t.method("showVelkaAds", &CrossPromo::showVelkaAds);
  t.method("goPromoGame", &CrossPromo::goPromoGame);
  t.method("closePromoGame", &CrossPromo::closePromoGame);
});
