#pragma once
// The player's progress between runs: the level the game scene plays next, the highest open
// level, and a few kept values. One object for the whole run, created on first use.
//
// Every property write saves all eight keys at once and flushes the store, so the object and
// the store never disagree and progress is on disk when the setter returns. Setters do not
// check their values; callers keep "level" within the game's levels.
//
// What is read from the store is not trusted that far: a "level" or "levelUnlock" outside the
// title's levels (SetLevelCount; from 1 up when none is set) is brought into them with a log
// line. A save never lowers "levelUnlock" below the value in the file (another copy of the
// game may have raised it); only Reset() does.

#include <string>

class Preferences {
public:
  // The single object, created and loaded from the store on first use.
  static Preferences& Instance();
  // Drops the single object so the next Instance() loads again (a new title's store, tests).
  static void Forget();
  // How many levels the title has; later loads keep "level" and "levelUnlock" within 1..count.
  static void SetLevelCount(int count);

  int Level() const { return _level; }
  void Level(int v) { set(_level, v, "level"); }
  int LevelUnlock() const { return _levelUnlock; }
  void LevelUnlock(int v) { set(_levelUnlock, v, "levelUnlock"); }
  int Score() const { return _score; }
  void Score(int v) { set(_score, v, "score"); }
  int RateUs() const { return _rateUs; }
  void RateUs(int v) { set(_rateUs, v, "rateUs"); }
  int Control() const { return _control; }
  void Control(int v) { set(_control, v, "control"); }
  int SwordSelected() const { return _SwordSelected; }
  void SwordSelected(int v) { set(_SwordSelected, v, "swordSelected"); }
  int Sword1Unlock() const { return _Sword1Unlock; }
  void Sword1Unlock(int v) { set(_Sword1Unlock, v, "sword1Unlock"); }
  int Sword2Unlock() const { return _Sword2Unlock; }
  void Sword2Unlock(int v) { set(_Sword2Unlock, v, "sword2Unlock"); }

  void Load();   // every field from the store, defaults for missing keys
  void Save();   // all eight keys, then a durable flush
  void Reset();  // deletes every key of the store (the consent flag too), flushes, loads defaults

private:
  Preferences() = default;
  void set(int& field, int value, const char* key);
  static int within_levels(const char* key, int value);

  int _level = 1;
  int _levelUnlock = 1;
  int _score = 0;
  int _rateUs = 1;
  int _SwordSelected = 1;
  int _Sword1Unlock = 0;
  int _Sword2Unlock = 0;
  int _control = 1;
};
