// Saved progress: defaults, every write saving all eight keys, surviving a restart, reset.
#include "game_test_support.hpp"

using Progress = gw::test::GameFixture;

namespace {
// Closes and reopens the store, as a new run of the game would.
void restart(const std::string& path) {
  Preferences::Forget();
  gw::KeyValueStore::close_global();
  gw::KeyValueStore::open_global(path);
}
const char* const kKeys[] = {"level", "levelUnlock", "score", "rateUs", "control", "swordSelected", "sword1Unlock", "sword2Unlock"};
}  // namespace

TEST_F(Progress, FreshInstallReadsTheDefaults) {
  Preferences& p = Preferences::Instance();
  EXPECT_EQ(p.Level(), 1);
  EXPECT_EQ(p.LevelUnlock(), 1);
  EXPECT_EQ(p.Score(), 0);
  EXPECT_EQ(p.RateUs(), 1);
  EXPECT_EQ(p.Control(), 1);
  EXPECT_EQ(p.SwordSelected(), 1);
  EXPECT_EQ(p.Sword1Unlock(), 0);
  EXPECT_EQ(p.Sword2Unlock(), 0);
  EXPECT_EQ(gw::KeyValueStore::global().get_int("PolicyAgreed", 0), 0);
  EXPECT_EQ(&p, &Preferences::Instance());
}

TEST_F(Progress, AWriteSavesAllEightKeysAndSurvivesARestart) {
  // A value a player kept under a key no part of the game changes must be carried along.
  gw::KeyValueStore::global().set_int("score", 77);
  gw::KeyValueStore::global().set_int("swordSelected", 3);
  gw::KeyValueStore::global().flush();
  restart(store_path_);

  Preferences::Instance().Level(3);
  gw::KeyValueStore::close_global();
  gw::KeyValueStore raw(store_path_);
  for (const char* k : kKeys) EXPECT_TRUE(raw.has_key(k)) << k;
  EXPECT_EQ(raw.get_int("level", 0), 3);
  EXPECT_EQ(raw.get_int("score", 0), 77);
  EXPECT_EQ(raw.get_int("swordSelected", 0), 3);
  EXPECT_EQ(raw.get_int("rateUs", 0), 1);

  gw::KeyValueStore::open_global(store_path_);
  Preferences::Forget();
  EXPECT_EQ(Preferences::Instance().Level(), 3);
  EXPECT_EQ(Preferences::Instance().Score(), 77);
  ASSERT_EQ(trace.of("progress").size(), 1u);
  EXPECT_EQ(trace.of("progress")[0]["key"], "level");
  EXPECT_EQ(trace.of("progress")[0]["value"], 3);
}

TEST_F(Progress, ResetForgetsEverythingAndTheConsent) {
  gw::KeyValueStore::global().set_int("PolicyAgreed", 1);
  store_progress(5, 9);
  Preferences::Instance().Reset();
  EXPECT_EQ(Preferences::Instance().Level(), 1);
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 1);
  restart(store_path_);
  EXPECT_FALSE(gw::KeyValueStore::global().has_key("PolicyAgreed"));
  EXPECT_FALSE(gw::KeyValueStore::global().has_key("level"));
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 1);
}
