// Store files the store fuzzer found that lost progress, kept here as they were found.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/store/key_value_store.hpp"
#include "robustness/robustness_support.hpp"

// This file passes SQLite's quick_check, but the key index misses the row of "level": a save
// added a second "level" row and the old one was read back, so the saved level was lost.
TEST(StoreFiles, ABrokenIndexIsSetAsideAndTheNextSaveReadsBack) {
  gw::test::TempDir dir;
  const std::string path = dir / "progress.sqlite3";
  const std::string bytes = gw::test::read_file(gw::test::fixture("store_index_missing_a_row.sqlite3"));
  ASSERT_FALSE(bytes.empty());
  gw::test::write_file(path, bytes);
  {
    gw::KeyValueStore s(path);
    s.set_int("level", 42);
    ASSERT_TRUE(s.flush());
  }
  gw::KeyValueStore again(path);
  EXPECT_EQ(again.get_int("level", -1), 42);
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("progress.sqlite3.bad-", 0) == 0 && gw::test::read_file(e.path()) == bytes)
      ++aside;
  EXPECT_EQ(aside, 1) << "the broken file is kept, byte for byte";
}
