#pragma once
// The promotion readers' pick: every fetch shows the next of the maker's games.
//
// Each reader class has one rotation counter (its `pickGame`), shared by all its objects and
// kept for the whole run, never saved. A fetch advances it by one (back to 1 after the count)
// and takes the `game` whose id equals it; the last such entry in the document wins. An entry
// linking to the running application is never promoted: the reader fetches again at once and
// so takes the next one. Those restarts are bounded: after one pass over the count in a row
// (every entry was this application) the reader stops with a log line until something starts
// a fetch again. A game that another promotion of the same screen already shows (shown_elsewhere)
// is passed over the same way, so one menu never promotes one game twice.

#include <string>
#include <vector>

#include "promo/feed_reader.hpp"

class RotatingFeedReader : public FeedReader {
public:
  RotatingFeedReader() : FeedReader(Feed::Promotion) {}

  std::string promoText;  // the picked game's title
  std::string thumbURL;   // the picked game's picture address
  std::string link;       // the picked game's store page, opened when the player takes it

  bool ProcessGames(const std::vector<gw::XmlElement>& nodes) override;

  // Downloads the picked game's picture (what happens to it is the reader's own).
  virtual gw::Sequence setThumb() = 0;

protected:
  virtual double& pick_counter() = 0;  // the class's pickGame
  virtual std::string self_match_line() const = 0;
  // Another promotion on screen has picked the game with this store page.
  virtual bool shown_elsewhere(const std::string& store_page) const {
    (void)store_page;
    return false;
  }
  // Written before the picture download starts; empty for none.
  virtual std::string thumb_line() const { return {}; }
};
