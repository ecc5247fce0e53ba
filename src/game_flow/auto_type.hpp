#pragma once
// Types a message into a text element one letter at a time.

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class Text;
}

class AutoType : public gw::Component {
public:
  float letterPause = 0.2f;  // seconds of game time after each letter
  std::string message;

  // Empties `txt` and types `messg` into it. A second call while typing runs beside the first.
  void typeText(gw::Text* txt, const std::string& messg);

private:
  gw::Sequence type_letters(gw::Ref<gw::Text> txt);
};
