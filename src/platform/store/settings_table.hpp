#pragma once
// The player's settings as named texts, in a table of their own ("settings") inside the progress
// store's file: beside the progress keys and never among them, so resetting progress or reading
// it never meets a setting, and a setting never meets the progress code.
//
// The table is read whole when the object is made; changes stay in memory until flush(), which
// writes them in one transaction. The file itself belongs to the KeyValueStore (which checks it
// and sets a broken one aside before anything else opens it): a file this table cannot open or
// write leaves the settings in memory, said once in the log, and the game runs on.
//
// Single-threaded, like the store.

#include <map>
#include <optional>
#include <string>

namespace gw {

class SettingsTable {
public:
  // Reads every row of the file at `path`; an empty path keeps the settings in memory only.
  explicit SettingsTable(std::string path);

  std::optional<std::string> get(const std::string& key) const;
  void set(const std::string& key, const std::string& value);
  const std::map<std::string, std::string>& rows() const { return rows_; }

  // Writes every change since the last flush; true when they are on disk.
  bool flush();

private:
  std::string path_;
  std::map<std::string, std::string> rows_;
  std::map<std::string, std::string> dirty_;
  bool failing_ = false;  // said once
};

}  // namespace gw
