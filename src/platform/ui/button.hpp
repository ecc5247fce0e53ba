#pragma once
// A button of the UI. A tap or click on it calls one named operation of a component on its
// target object, with an optional bound integer: "btn_Play", "btnSelectLevel(7)".
// A disabled button (the component switched off) or one that is not interactable ignores taps.
//
// The UI system presses it on a tap (pointer down and up on it), or on its hotkey while it is
// shown: the key's SDL name, "Escape" or "Return", or several separated by commas ("Escape,
// Return"); a gamepad's Start and A send those two.

#include <optional>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {

class SceneObject;

class Button : public Component {
public:
  bool interactable = true;
  Ref<SceneObject> target;  // the object whose component handles the click; unset: this object
  std::string on_click;     // the handler, with an optional bound integer in brackets
  std::string hotkey;       // SDL key names that press it while it is shown, comma separated; empty: none
  std::string click_clip;   // sound played on this object when pressed; empty: silent

  // Presses the button; false (and nothing happens) when it ignores taps or has no handler.
  bool click();
  void check(SceneCheck& out) const override;

  struct Handler {
    std::string method;
    int argument = 0;
  };
  static std::optional<Handler> parse(const std::string& text);

private:
  Component* handler_component(const std::string& method) const;
};

}  // namespace gw
