#pragma once
// The player's progress (current level, unlocked level, settings...) as named ints, kept in
// one SQLite file. Reads come from memory; changes reach the disk only at flush(), in one
// durable commit, so the game decides when a save point is reached.
//
// The store never throws and never stops the game: a broken file is set aside (its bytes
// kept) and replaced by a fresh one, and a location that cannot be written leaves the store
// running from memory while every flush() tries again. Each such event is logged once.
//
// Single-threaded: the game's main thread owns every store, the global one included.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace gw {

class KeyValueStore {
public:
  // Opens or creates the store at `path` (parent directories created). Never throws, never
  // fails: see persistent(). An empty path gives a store that lives in memory only.
  explicit KeyValueStore(std::string path);
  ~KeyValueStore();  // does NOT flush: progress is saved only at the points the game chooses
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  int get_int(const std::string& key, int default_value) const;
  bool has_key(const std::string& key) const;
  void set_int(const std::string& key, int value);  // visible to get_int at once; on disk after flush()
  void delete_all();                                 // every key gone (in memory at once; on disk at flush)

  // One durable commit of every change since the last successful flush; true on success.
  // On failure nothing is lost: the same changes are written by the next flush().
  bool flush();

  const std::string& path() const { return path_; }
  bool persistent() const;  // false while running memory-only because the file could not be opened

  // The process-wide store the game's progress uses. A reference stays valid until the next
  // open_global() or close_global().
  static KeyValueStore& global();  // if never opened: a memory-only store that logs once that progress is not saved
  static void open_global(const std::string& path);  // flushes the old one first
  static void close_global();                        // flushes and drops it (used at exit and in tests)

private:
  struct Connection;
  enum class OpenResult { ok, bad_file, unavailable };

  OpenResult open_connection(std::string& why);
  bool open_or_recover(std::string& why);
  bool move_bad_file_aside(std::string& moved_to, std::string& why);
  bool read_saved_values();
  bool file_still_ours() const;
  bool write_changes(std::string& why);
  void note_failure(const std::string& why);

  std::string path_;
  std::unique_ptr<Connection> conn_;
  std::unordered_map<std::string, int> values_;
  std::unordered_set<std::string> dirty_;  // keys whose value in values_ is not on disk yet
  bool cleared_ = false;                   // delete_all() happened since the last successful flush
  bool write_everything_ = false;          // the file may lack anything in values_ (memory-only, fresh copy)
  bool failing_ = false;                   // saving is broken and that has been logged
};

// <XDG_DATA_HOME or ~/.local/share>/groundworks/<app_id>/progress.sqlite3
std::string default_store_path(const std::string& app_id);

}  // namespace gw
