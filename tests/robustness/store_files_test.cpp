// Store files the store fuzzer found that lost progress, kept here as they were found.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// A row whose value fills all eight bytes, in a file SQLite cannot read (its schema is broken),
// so the rows come straight from the table's page. A negative one was shifted past the top of
// a 64-bit integer: undefined, and in practice every negative value read back as -1.
TEST(StoreFiles, EightByteValuesReadFromTheTablesPagesKeepTheirSign) {
  struct Case {
    const char* name;
    std::uint64_t bits;       // the value's eight bytes, as SQLite writes them
    std::optional<int> kept;  // what the store reads; none: out of an int's range, the default
  };
  const std::vector<Case> cases = {
      {"minus one", ~std::uint64_t{0}, -1},
      {"minus five", ~std::uint64_t{0} - 4, -5},
      {"the lowest int", static_cast<std::uint64_t>(std::int64_t{INT_MIN}), INT_MIN},
      {"below any int", std::uint64_t{1} << 63, std::nullopt},
      {"a small positive one", 5, 5},
      {"above any int", std::uint64_t{1} << 40, std::nullopt},
  };
  constexpr std::int64_t kPlaceholder = 0x0102030405060708;  // needs all eight bytes
  gw::test::TempDir made;
  const std::string original = made / "original.sqlite3";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(original.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
      "INSERT INTO prefs VALUES('level', " +
      std::to_string(kPlaceholder) + ");";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::string bytes = gw::test::read_file(original);
  const std::size_t schema = bytes.find("CREATE TABLE prefs");
  const std::size_t value = bytes.find("\x01\x02\x03\x04\x05\x06\x07\x08");
  ASSERT_NE(schema, std::string::npos);
  ASSERT_NE(value, std::string::npos);
  bytes.replace(schema, 6, "XXXXXX");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gw::test::TempDir dir;
    const std::string path = dir / "progress.sqlite3";
    std::string damaged = bytes;
    for (int i = 0; i < 8; ++i)
      damaged[value + static_cast<std::size_t>(i)] = static_cast<char>(c.bits >> (56 - 8 * i));
    gw::test::write_file(path, damaged);
    gw::KeyValueStore s(path);
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.has_key("level"), c.kept.has_value());
    EXPECT_EQ(s.get_int("level", 1), c.kept.value_or(1));
  }
}
