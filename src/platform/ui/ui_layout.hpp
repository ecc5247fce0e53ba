#pragma once
// The UI of a scene as it is on screen this moment: every element under a live Canvas, in the
// order it is drawn (canvases by sorting order then scene order; within one, parents before
// children, children in scene order), with its rectangle in screen units. Drawing walks the
// list forwards; a tap walks it backwards, so what is drawn on top is tapped first.
//
// Only objects active in the scene count. It is worked out afresh each time it is asked for,
// from the objects as they are, and needs no window.
//
// The game's layers are laid out in the game's part of the screen (game_area): the screen less
// the bands that the live banner layers keep at its top and bottom edges (Canvas::area). A
// banner that comes up, goes or changes size moves the game's UI with it on the next frame.

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/ui_rect.hpp"

namespace gw {

class AxisButton;
class Button;
class Engine;
class Image;
class Joystick;
class SceneObject;
class Text;

class UiLayout {
public:
  struct Element {
    SceneObject* object = nullptr;
    UiRect rect;
    float scale = 1.0f;  // screen units per reference pixel: its canvas's, times the RectTransform scales down to it
    int layer = 0;       // index of its canvas in drawing order
    float alpha = 1.0f;  // the canvas groups above it, multiplied
    bool interactable = true;  // no canvas group above it turns interaction off
    bool blocks_raycasts = true;
    bool dimmed = false;     // on a button that ignores taps (the nearest button above): looks disabled
    bool pressed = false;    // held down by a pointer: drawn sunk in, its branch moved down
    Image* image = nullptr;  // the live UI components of the object, null where it has none
    Text* text = nullptr;
    Button* button = nullptr;
    AxisButton* axis_button = nullptr;
    Joystick* joystick = nullptr;

    // Takes taps: a live image that is a raycast target, or a control, unless a group lets taps through.
    bool tap_target() const;
  };

  // The elements on a screen of `screen` units. `held` says which objects a pointer holds down.
  static std::vector<Element> build(const Engine& engine, glm::vec2 screen,
                                    const std::function<bool(const SceneObject&)>& held = {});

  // The part of a screen of `screen` units left to the game's own layers.
  static UiRect game_area(const Engine& engine, glm::vec2 screen);

  // Whether a button is pressable now: enabled, active, interactable, and not in a group that
  // turns interaction off.
  static bool clickable(const Element& e);
};

}  // namespace gw
