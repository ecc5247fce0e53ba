// Analytics events become JSON lines in a local file.
#include <fstream>

#include "adnet_fixture.hpp"

namespace {

// Drives the static Analytics calls against the temporary file that the fixture's SetUp installs,
// then reads that file back as parsed JSON to check what each call wrote. The destination is
// shared state rather than part of an object: a test may point it elsewhere or clear it with an
// empty path, and the fixture's TearDown clears it again.
class AnalyticsTest : public gw::test::AdnetFixture {
protected:
  std::vector<nlohmann::json> lines() { return gw::test::json_lines(gw::Analytics::file()); }
};

TEST_F(AnalyticsTest, EachEventIsOneLineWithTheAppAndTheTime) {
  EXPECT_TRUE(gw::Analytics::custom_event("MainMenu"));
  EXPECT_TRUE(gw::Analytics::custom_event("LevelStart", {{"level", 3}}));
  EXPECT_TRUE(gw::Analytics::set_user_gender(gw::Analytics::Gender::Female));
  EXPECT_TRUE(gw::Analytics::set_user_birth_year(1990));
  const auto l = lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0]["event"], "custom");
  EXPECT_EQ(l[0]["name"], "MainMenu");
  EXPECT_EQ(l[0]["params"], nlohmann::json::object());
  EXPECT_EQ(l[1]["params"]["level"], 3);
  EXPECT_EQ(l[2]["gender"], "Female");
  EXPECT_EQ(l[3]["year"], 1990);
  for (const auto& e : l) {
    EXPECT_EQ(e["app"], "com.example.game");
    // 10 characters of date, the T, 8 of time and the Z make 20, so fractions of a second would
    // fail here.
    EXPECT_EQ(e["time"].get<std::string>().size(), 20u) << "YYYY-MM-DDTHH:MM:SSZ";
  }
}

TEST_F(AnalyticsTest, AFileThatCannotBeWrittenCostsOneLogLineAndNothingElse) {
  // A regular file sits where the path needs a folder, so opening anything below it fails whatever
  // rights the test runs with.
  std::ofstream(dir_ + "/blocker") << "a file where a folder should be";
  gw::Analytics::set_file(dir_ + "/blocker/analytics.jsonl");
  EXPECT_FALSE(gw::Analytics::custom_event("a"));
  EXPECT_FALSE(gw::Analytics::custom_event("b"));
  EXPECT_EQ(log.count("analytics: cannot write " + dir_ + "/blocker/analytics.jsonl"), 1);
}

TEST_F(AnalyticsTest, WithoutAFileSetItLivesNextToTheProgressStore) {
  gw::Analytics::set_file({});
  const std::string f = gw::Analytics::file();
  EXPECT_NE(f.find("com.example.game"), std::string::npos) << f;
  EXPECT_EQ(std::filesystem::path(f).filename(), "analytics.jsonl");
}

}  // namespace
