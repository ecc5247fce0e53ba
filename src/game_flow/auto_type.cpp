/*
 * Typing runs as a sequence: typeText empties the target and starts it, then each letter is
 * appended and followed by a pause.
 */
#include "game_flow/auto_type.hpp"

#include "platform/core/type_info.hpp"
#include "platform/ui/text.hpp"

void AutoType::typeText(gw::Text* txt, const std::string& messg) {
  // Stored before the sequence starts, because type_letters takes its text from this member.
  message = messg;
  if (txt) txt->text.clear();
  start_sequence(type_letters(gw::Ref<gw::Text>(txt)));
}

gw::Sequence AutoType::type_letters(gw::Ref<gw::Text> txt) {
  const std::string letters = message;  // the message as it was when typing began
  for (char letter : letters) {
    // The text element is looked up again for each letter, since it may disappear during the
    // waits.
    if (gw::Text* t = txt.get()) t->text += letter;
    co_await gw::next_frame();
    // At the default 0.2, a message of 10 letters takes about 2 seconds, plus the frame waited
    // after each letter.
    co_await gw::wait_seconds(letterPause);
  }
}

GW_COMPONENT(AutoType, [](gw::TypeBuilder<AutoType>& t) {
  t.field("letterPause", &AutoType::letterPause).hint("seconds");
  t.field("message", &AutoType::message);
});
