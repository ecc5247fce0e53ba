/*
 * Keeps one in-memory copy of the player's progress in step with the global key-value store.
 * Instance creates and loads it; the setters go through set, which writes the field, saves and
 * emits a trace event. SetLevelCount must run before the first Instance call for its bound to
 * apply to that load, because it does not re-check values already loaded.
 */
#include "game_flow/preferences.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "platform/core/log.hpp"
#include "platform/core/trace.hpp"
#include "platform/store/key_value_store.hpp"

namespace {
std::unique_ptr<Preferences>& _instance() {
  static std::unique_ptr<Preferences> p;
  return p;
}
int level_count = 0;  // 0: not known, only the lower bound holds
}  // namespace

void Preferences::SetLevelCount(int count) { level_count = count > 0 ? count : 0; }

// With 20 levels a stored 25 becomes 20 and a stored 0 becomes 1; with no count set, 25 stays.
int Preferences::within_levels(const char* key, int value) {
  const int highest = level_count > 0 ? level_count : std::numeric_limits<int>::max();
  const int kept = std::clamp(value, 1, highest);
  if (kept != value)
    gw::log::write(std::string("progress: the stored \"") + key + "\" " + std::to_string(value) +
                   " is outside levels 1-" + std::to_string(highest) + "; using " + std::to_string(kept));
  return kept;
}

Preferences& Preferences::Instance() {
  auto& p = _instance();
  if (!p) {
    p.reset(new Preferences());
    p->Load();
  }
  return *p;
}

// References taken from Instance dangle after this, so fetch the object again. Nothing is saved
// here.
void Preferences::Forget() { _instance().reset(); }

void Preferences::set(int& field, int value, const char* key) {
  field = value;
  Save();
  gw::trace::event("progress", {{"key", key}, {"value", value}});
}

void Preferences::Load() {
  const gw::KeyValueStore& s = gw::KeyValueStore::global();
  _level = within_levels("level", s.get_int("level", 1));
  _levelUnlock = within_levels("levelUnlock", s.get_int("levelUnlock", 1));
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
  // Placed between the write and the flush; the field is read back after the flush so memory
  // follows what the store kept.
  s.keep_highest("levelUnlock", level_count > 0 ? level_count : std::numeric_limits<int>::max());
  s.flush();
  _levelUnlock = s.get_int("levelUnlock", _levelUnlock);  // raised if the file held more
}

// The emptied store makes Load fall back to its defaults, which are not written until the next
// Save.
void Preferences::Reset() {
  gw::KeyValueStore& s = gw::KeyValueStore::global();
  s.delete_all();
  s.flush();
  Load();
}
