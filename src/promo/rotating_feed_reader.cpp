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
    const std::optional<int> id = read_id(game);
    if (!id) {
      stopped_at("a game element without a whole-number id from -32768 to 32767");
      return false;
    }
    if (*id != pickGame) continue;
    if (!read_child(game, *id, "promoText", promoText) || !read_child(game, *id, "thumbURL", thumbURL) ||
        !read_child(game, *id, "Link", link))
      return false;
    const bool self = names_this_app(link);
    if (self || shown_elsewhere(link)) {
      if (self) gw::log::write(self_match_line());
      else link.clear();  // not this reader's pick: the other promotion keeps it
      // One pass over the count in a row without another game: the feed has nothing else.
      if (self_matches() + 1 < std::max(countAds, 1))
        start_sequence(fetch(self_matches() + 1));
      else
        gw::log::write(type_name() + (self ? ": every game of the feed is this one; not fetching it again"
                                           : ": every other game of the feed is shown already; not fetching it again"));
      break;
    }
    if (const std::string line = thumb_line(); !line.empty()) gw::log::write(one_line(line));
    start_sequence(setThumb());
  }
  return true;
}
