/*
 * Keeps a text in step with the key bindings. on_frame compares revision numbers and calls show()
 * only after a change, and show() rebuilds the whole text from the template in `lines`.
 */
#include "game_flow/key_list.hpp"

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/text.hpp"

void KeyList::on_frame() {
  if (shown_revision_ != input().bindings_revision()) show();
}

void KeyList::show() {
  // Noted before the text is looked up, so an object without a Text does not try again every
  // frame.
  shown_revision_ = input().bindings_revision();
  auto* text = object().get_component<gw::Text>();
  if (!text) return;
  const gw::Bindings& b = input().bindings();
  std::string out;
  // Each round copies the plain text before a brace and then the key. For "Go: {forward}", open is
  // 4 and close is 12, so "Go: " is copied, "forward" is looked up and `at` becomes 13, the end.
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t open = lines.find('{', at), close = open == std::string::npos ? open : lines.find('}', open);
    // No complete {name} is left, so the rest is copied as it stands, a lone brace included.
    if (close == std::string::npos) {
      out += lines.substr(at);
      break;
    }
    out += lines.substr(at, open - at);
    const std::string control = lines.substr(open + 1, close - open - 1);
    if (const gw::Bindings::Key* k = b.control(control)) {
      out += k->key;
    } else {
      out += lines.substr(open, close - open + 1);
      if (!said_) gw::log::write("key list " + object().name() + ": no control is called \"" + control + "\"");
      said_ = true;
    }
    at = close + 1;
  }
  text->text = out;
}

GW_COMPONENT(KeyList, [](gw::TypeBuilder<KeyList>& t) { t.field("lines", &KeyList::lines); });
