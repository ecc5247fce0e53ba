#include "promo/rotating_feed_reader.hpp"

#include <algorithm>
#include <optional>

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
  if (pickGame < countAds)
    pickGame += 1;
  else
    pickGame = 1;

  for (const gw::XmlElement& game : nodes) {
    const std::optional<int> game_id = read_id(game);
    if (!game_id) {
      stopped_at("a game element without a whole-number id from -32768 to 32767");
      return false;
    }
    if (*game_id != pickGame) continue;
    if (!read_child(game, *game_id, "promoText", promoText) || !read_child(game, *game_id, "thumbURL", thumbURL) ||
        !read_child(game, *game_id, "Link", link))
      return false;
    if (names_this_app(link)) {
      gw::log::write(self_match_line());
      // One pass over the count in a row without another game: the feed has nothing else.
      if (self_matches() + 1 < std::max(countAds, 1))
        start_sequence(fetch(self_matches() + 1));
      else
        gw::log::write(type_name() + ": every game of the feed is this one; not fetching it again");
      break;
    }
    if (const std::string line = thumb_line(); !line.empty()) gw::log::write(one_line(line));
    start_sequence(setThumb());
  }
  return true;
}
