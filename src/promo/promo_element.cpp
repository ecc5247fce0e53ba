#include "promo/promo_element.hpp"

#include <memory>

#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/net/http_request.hpp"
#include "platform/picture/picture_registry.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

void PromoElement::on_start() { start_sequence(fetchFeed()); }

void PromoElement::set_alpha(float a) {
  if (gw::Image* group = object().get_component<gw::Image>()) group->alpha = a;
}

gw::Sequence PromoElement::setThumb() {
  const std::shared_ptr<gw::HttpRequest> request = gw::HttpRequest::get(thumbURL, gw::HttpRequest::Kind::Picture);
  // A plain pointer in the condition: `request` keeps it alive, and GCC 12 releases what a
  // co_await operand's lambda captures twice, so a captured shared_ptr would be freed early.
  const gw::HttpRequest* pending = request.get();
  co_await gw::wait_until([pending] { return pending->done(); });
  if (request->progress() != 1.0f) co_return;  // not all of it arrived: stays invisible
  const std::shared_ptr<const gw::Picture> picture = request->picture();
  if (!picture) co_return;  // not a picture: the decoder has said why
  if (promoImage) {
    const std::string name = gw::PictureRegistry::picture_name_for_url(request->url());
    gw::PictureRegistry::put(name, picture);
    promoImage->sprite = name;
  }
  if (gw::Text* t = title_text()) t->text = promoText;
  set_alpha(1);
}

void PromoElement::goPromoGame() {
  gw::App::open_url(link);
  start_sequence(fetchFeed());
}

bool PromoElement::shown_elsewhere(const std::string& store_page) const {
  for (const PromoElement* other : gw::Engine::current().find_components<PromoElement>())
    if (other != this && other->link == store_page) return true;
  return false;
}

void PromoElement::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::Image>()) out.problem(*this, "no Image on its object to fade it in and out");
}
