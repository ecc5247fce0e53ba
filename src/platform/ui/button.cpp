/*
 * Turns a button's on_click text into a method call on a component. click() and check() both go
 * through parse() and handler_component(), so a scene check puts the text to the same tests as a
 * click, apart from an empty one. A click is traced, recorded and sounded before its handler runs,
 * and only once that handler is found.
 */
#include "platform/ui/button.hpp"

#include <charconv>

#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/trace.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input_recorder.hpp"

namespace gw {

std::optional<Button::Handler> Button::parse(const std::string& text) {
  Handler h;
  const std::size_t open = text.find('(');
  h.method = text.substr(0, open);
  if (h.method.empty()) return std::nullopt;
  if (open == std::string::npos) return h;
  const std::size_t close = text.find(')', open);
  // The first closing bracket must end the text: in "Method(7)" open is 6, close is 8 and the size
  // is 9. With no closing bracket close is npos, which fails too.
  if (close != text.size() - 1) return std::nullopt;
  const char* first = text.data() + open + 1;
  const char* last = text.data() + close;
  const auto [end, ec] = std::from_chars(first, last, h.argument);
  // The whole span must be one number: "Method()" gives an error and "Method(7x)" stops before the
  // x.
  if (ec != std::errc() || end != last) return std::nullopt;
  return h;
}

Component* Button::handler_component(const std::string& method) const {
  const SceneObject* t = target ? target.get() : &object();
  // The first live component with the method wins, in the order of components(); the button's own
  // object serves when target is unset.
  for (const auto& c : t->components())
    if (!c->destroyed() && c->type().method(method)) return c.get();
  return nullptr;
}

bool Button::click() {
  if (!is_active_and_enabled() || !interactable) return false;
  const auto h = parse(on_click);
  if (!h) {
    log::write(object().path() + ": the button's handler \"" + on_click + "\" is not a handler");
    return false;
  }
  Component* c = handler_component(h->method);
  if (!c) {
    log::write(object().path() + ": no component handles \"" + h->method + "\"");
    return false;
  }
  trace::event("click", {{"button", object().path()}, {"handler", on_click}});
  InputRecorder::clicked(object().path());
  if (!click_clip.empty()) {
    AudioSource* sound = object().get_component<AudioSource>();
    if (!sound) sound = &object().add_component<AudioSource>();
    sound->clip = click_clip;
    sound->play();
  }
  c->call(h->method, h->argument);
  return true;
}

void Button::check(SceneCheck& out) const {
  if (on_click.empty()) return;  // a button for looks (a locked mode's picture)
  const auto h = parse(on_click);
  if (!h) out.problem(*this, "\"" + on_click + "\" is not a handler");
  else if (!handler_component(h->method)) out.problem(*this, "no component handles \"" + h->method + "\"");
}

GW_COMPONENT(Button, [](TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable);
  t.field("target", &Button::target).optional();
  t.field("on_click", &Button::on_click).hint("Method or Method(7)");
  t.field("hotkey", &Button::hotkey).hint("SDL key name: Escape, Return");
  t.field("click_clip", &Button::click_clip).hint("sound under assets/sounds");
});

}  // namespace gw
