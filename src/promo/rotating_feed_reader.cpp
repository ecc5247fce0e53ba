#include "promo/rotating_feed_reader.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/log.hpp"

namespace {

// Feed text on one log line: a line break inside a feed's address cannot forge a log line.
std::string one_line(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return s;
}

}  // namespace

bool RotatingFeedReader::ProcessGames(const std::vector<gw::XmlElement>& nodes) {
  double& pickGame = pick_counter();
  if (pickGame < countAds) pickGame += 1;
  else pickGame = 1;

  // Of several entries with the picked id the last one wins, so only the one that wins gets its
  // picture downloaded (and its line logged): a feed that repeats the id thousands of times
  // costs one download. `waiting` is the good entry seen last whose picture has not started.
  struct Entry {
    std::string promoText, thumbURL, link;
  };
  std::optional<Entry> waiting;
  auto take = [&](Entry e) {
    promoText = std::move(e.promoText);
    thumbURL = std::move(e.thumbURL);
    link = std::move(e.link);
  };
  // The waiting entry's picture starts, with its own texts, as it would have when it was read.
  auto start_waiting = [&] {
    if (!waiting) return;
    take(std::move(*waiting));
    waiting.reset();
    if (const std::string line = thumb_line(); !line.empty()) gw::log::write(one_line(line));
    start_sequence(setThumb());
  };

  for (const gw::XmlElement& game : nodes) {
    const std::optional<int> game_id = read_id(game);
    if (!game_id) {
      stopped_at("a game element without a whole-number id from -32768 to 32767");
      start_waiting();
      return false;
    }
    if (*game_id != pickGame) continue;
    Entry e;
    if (!read_child(game, *game_id, "promoText", e.promoText) || !read_child(game, *game_id, "thumbURL", e.thumbURL) ||
        !read_child(game, *game_id, "Link", e.link)) {
      // Reading stops here; what this entry had before the missing child is taken, as read.
      start_waiting();
      if (game.child("promoText")) promoText = e.promoText;
      if (game.child("promoText") && game.child("thumbURL")) thumbURL = e.thumbURL;
      return false;
    }
    const bool self = names_this_app(e.link);
    if (self || shown_elsewhere(e.link)) {
      start_waiting();
      take(std::move(e));
      if (self) gw::log::write(self_match_line());
      else link.clear();  // not this reader's pick: the other promotion keeps it
      // One pass over the count in a row without another game: the feed has nothing else.
      if (self_matches() + 1 < std::max(countAds, 1)) start_sequence(fetch(self_matches() + 1));
      else
        gw::log::write(type_name() + (self ? ": every game of the feed is this one; not fetching it again"
                                           : ": every other game of the feed is shown already; not fetching it again"));
      return true;
    }
    waiting = std::move(e);
  }
  start_waiting();
  return true;
}
