#include "game_flow/preferences.hpp"

#include <memory>

#include "platform/core/trace.hpp"
#include "platform/store/key_value_store.hpp"

namespace {
std::unique_ptr<Preferences>& _instance() {
  static std::unique_ptr<Preferences> p;
  return p;
}
}  // namespace

Preferences& Preferences::Instance() {
  auto& p = _instance();
  if (!p) {
    p.reset(new Preferences());
    p->Load();
  }
  return *p;
}

void Preferences::Forget() { _instance().reset(); }

void Preferences::set(int& field, int value, const char* key) {
  field = value;
  Save();
  gw::trace::event("progress", {{"key", key}, {"value", value}});
}

void Preferences::Load() {
  const gw::KeyValueStore& s = gw::KeyValueStore::global();
  _level = s.get_int("level", 1);
  _levelUnlock = s.get_int("levelUnlock", 1);
  _score = s.get_int("score", 0);
  _rateUs = s.get_int("rateUs", 1);
  _control = s.get_int("control", 1);
  _SwordSelected = s.get_int("swordSelected", 1);
  _Sword1Unlock = s.get_int("sword1Unlock", 0);
  _Sword2Unlock = s.get_int("sword2Unlock", 0);
}

void Preferences::Save() {
  gw::KeyValueStore& s = gw::KeyValueStore::global();
  s.set_int("level", _level);
  s.set_int("levelUnlock", _levelUnlock);
  s.set_int("score", _score);
  s.set_int("rateUs", _rateUs);
  s.set_int("control", _control);
  s.set_int("swordSelected", _SwordSelected);
  s.set_int("sword1Unlock", _Sword1Unlock);
  s.set_int("sword2Unlock", _Sword2Unlock);
  s.flush();
}

void Preferences::Reset() {
  gw::KeyValueStore& s = gw::KeyValueStore::global();
  s.delete_all();
  s.flush();
  Load();
}
