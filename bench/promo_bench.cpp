// Reading a promotion feed of 10,000 games: our XML layer and the rotating pick, next to
// pugixml's own parse and select of the same document, in the same run. The ratios are printed
// at the end (ours / pugixml's, 1.0 = no cost of our own).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/xml/xml_document.hpp"
#include "promo/promo_banner.hpp"

namespace {

constexpr int kGames = 10000;
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;  // as XmlDocument reads

const std::string& feed() {
  static const std::string text = [] {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<games>\n  <count id=\"" + std::to_string(kGames) + "\"/>\n";
    for (int i = 1; i <= kGames; ++i) {
      const std::string n = std::to_string(i);
      x += "  <game id=\"" + n + "\">\n    <promoText>Machine Game " + n +
           "</promoText>\n    <thumbURL>bench:pictures/" + n +
           ".png</thumbURL>\n    <Link>https://store.example/details?id=com.other.game" + n + "</Link>\n  </game>\n";
    }
    return x + "</games>\n";
  }();
  return text;
}

void BM_PugixmlParseAndSelect(benchmark::State& state) {
  const std::string& text = feed();
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size(), kParseOptions);
    const pugi::xpath_node_set counts = doc.select_nodes("games/count");
    const pugi::xpath_node_set games = doc.select_nodes("games/game");
    benchmark::DoNotOptimize(counts.size() + games.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PugixmlParseAndSelect)->Unit(benchmark::kMillisecond);

// The same pick written straight on pugixml: ids as numbers, the picked entry's three texts.
void BM_PugixmlPickByHand(benchmark::State& state) {
  const std::string& text = feed();
  int pick = 0;
  std::string title, thumb, link;
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size(), kParseOptions);
    int count = 3;
    for (const pugi::xpath_node& n : doc.select_nodes("games/count")) count = n.node().attribute("id").as_int();
    pick = pick < count ? pick + 1 : 1;
    for (const pugi::xpath_node& n : doc.select_nodes("games/game")) {
      if (n.node().attribute("id").as_int() != pick) continue;
      title = n.node().child("promoText").child_value();
      thumb = n.node().child("thumbURL").child_value();
      link = n.node().child("Link").child_value();
    }
    benchmark::DoNotOptimize(title.size() + thumb.size() + link.size());
  }
}
BENCHMARK(BM_PugixmlPickByHand)->Unit(benchmark::kMillisecond);

void BM_FeedParseAndSelect(benchmark::State& state) {
  gw::log::set_stderr(false);
  const std::string& text = feed();
  for (auto _ : state) {
    gw::XmlDocument doc;
    doc.parse(text, "bench");
    benchmark::DoNotOptimize(doc.select("games/count").size() + doc.select("games/game").size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FeedParseAndSelect)->Unit(benchmark::kMillisecond);

// What a promotion reader does with a fetched body: parse, select, ProcessGamesCount and the
// rotating ProcessGames (each pass picks the next of the 10,000 and starts its picture).
void BM_FeedReadWithRotatingPick(benchmark::State& state) {
  gw::log::set_stderr(false);
  gw::AppIdentity id;
  id.app_id = "com.groundworks.excavator";
  gw::App::set_identity(id);
  gw::Engine engine;
  engine.load_scene_json(
      R"({"objects": [{"name": "Banner", "components": [{"type": "Image"}, {"type": "PromoBanner"}]}]})");
  PromoBanner* banner = engine.find_component<PromoBanner>();
  PromoBanner::pickGame = 0;
  const std::string& text = feed();
  for (auto _ : state) {
    gw::XmlDocument doc;
    doc.parse(text, "bench");
    const bool read =
        banner->ProcessGamesCount(doc.select("games/count")) && banner->ProcessGames(doc.select("games/game"));
    benchmark::DoNotOptimize(read);
    state.PauseTiming();
    engine.frame(1.0 / 60.0);  // lets the picture sequences it started end
    state.ResumeTiming();
  }
  if (banner->countAds != kGames || banner->promoText.empty()) state.SkipWithError("the feed was not read");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  gw::App::set_identity({});
}
BENCHMARK(BM_FeedReadWithRotatingPick)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the ratios of this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // One figure per benchmark: the median of repetitions when there are some, else the run.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        seconds_[name] = r.GetAdjustedRealTime();
        medians_[name] = true;
      } else if (r.run_type == Run::RT_Iteration && !medians_[name]) {
        seconds_[name] = r.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    ratio("XmlDocument parse + select / pugixml parse + select", "BM_FeedParseAndSelect", "BM_PugixmlParseAndSelect");
    ratio("reading with the rotating pick / pugixml parse + select", "BM_FeedReadWithRotatingPick",
          "BM_PugixmlParseAndSelect");
    ratio("reading with the rotating pick / the same pick on pugixml", "BM_FeedReadWithRotatingPick",
          "BM_PugixmlPickByHand");
  }

private:
  void ratio(const char* what, const std::string& ours, const std::string& theirs) {
    if (!seconds_.count(ours) || !seconds_.count(theirs) || seconds_[theirs] <= 0) return;
    std::printf("ratio %-60s %.2f\n", what, seconds_[ours] / seconds_[theirs]);
  }
  std::map<std::string, double> seconds_;
  std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  // Every document here is a few MiB: keep freed memory in the process, so that no benchmark
  // pays for the kernel handing pages back and forth and the order they run in does not matter.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
