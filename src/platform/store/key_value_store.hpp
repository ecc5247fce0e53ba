#pragma once
// The player's progress (current level, unlocked level, settings...) as named ints, kept in
// one SQLite file. Reads come from memory; changes reach the disk only at flush(), in one
// durable commit (WAL, synchronous FULL), so the game decides when a save point is reached.
// The file's -wal stays beside it from one run to the next and is written over in place, so a
// save costs about one write and one sync of its page; once the store has closed, the -wal
// holds nothing that is read again.
//
// The store never throws and never stops the game:
// - a broken file is set aside (its bytes kept), every row that still reads is taken from it,
//   and a fresh file holds them from then on;
// - a location that cannot be written (or a path that is not a regular file: a FIFO, a
//   device) leaves the store running from memory while every flush() tries again;
// - one file has one writer: a second store on a file that another (in this process or any
//   other) holds reads its values and never writes, so an older copy of the game cannot
//   write its older progress over a newer one (within one process the game keeps one store per
//   file: a second one's open and close drop the first one's SQLite file locks, as POSIX locks go);
// - what the game could not save when it closes (save_before_exit) is kept in a recovery
//   file beside the store, or in the user's state folder, and folded back in by the next
//   store that opens the same path.
// Each such event is logged once.
//
// Every file the store touches, SQLite's included, goes through the StoreFiles it was given:
// the real file system unless the code that makes the store says otherwise.
//
// Single-threaded: the game's main thread owns every store, the global one included.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/store/store_files.hpp"

namespace gw {

class KeyValueStore {
public:
  // Opens or creates the store at `path` (parent directories created). Never throws, never
  // fails: see persistent() and read_only(). An empty path gives a store that lives in memory
  // only. The path is a file name, never an SQLite URI. `files` outlives the store.
  explicit KeyValueStore(std::string path, StoreFiles& files = StoreFiles::disk());
  ~KeyValueStore();  // does NOT flush: progress is saved only at the points the game chooses
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  int get_int(const std::string& key, int default_value) const;
  bool has_key(const std::string& key) const;
  void set_int(const std::string& key, int value);  // visible to get_int at once; on disk after flush()
  void delete_all();                                // every key gone (in memory at once; on disk at flush)

  // A key whose saved value never goes down: a flush that finds a higher value in the file
  // (up to `ceiling`; anything above it is no value the key can have) keeps that one, and
  // get_int returns it from then on. Only delete_all() lowers it.
  void keep_highest(const std::string& key, int ceiling);

  // One durable commit of every change since the last successful flush; true on success.
  // On failure nothing is lost: the same changes are written by the next flush(). A file
  // deleted or replaced since the last flush is written again in full.
  bool flush();

  // The last chance to save, when the game closes: flushes, retrying a few times (another
  // program may hold the file for a moment); if that still fails, the unsaved values go to a
  // recovery file. Returns what the player must be told, empty when nothing was lost. Called
  // again with nothing changed since, it returns the same without trying again.
  std::string save_before_exit();

  const std::string& path() const { return path_; }
  bool persistent() const;                       // false while running memory-only because the file could not be opened
  bool read_only() const { return read_only_; }  // another store owns the file: nothing is written

  // Where the unsaved values of the store at `path` are kept, in the order they are tried.
  static std::vector<std::string> recovery_paths(const std::string& path);

  // The process-wide store the game's progress uses. A reference stays valid until the next
  // open_global() or close_global().
  static KeyValueStore& global();  // if never opened: a memory-only store that logs once that progress is not saved
  static void open_global(const std::string& path);  // flushes the old one first
  // Saves the global store as the game closes (save_before_exit) and drops it; returns what
  // the player must be told, empty when everything was saved.
  static std::string close_global();

private:
  struct Connection;
  enum class OpenResult { ok, bad_file, unavailable, in_use };

  OpenResult open_connection(std::string& why);
  bool open_or_recover(std::string& why);
  bool move_bad_file_aside(std::string& moved_to, std::string& why);
  void take_rows_from(const std::string& set_aside);
  bool read_saved_values();
  bool path_holds(const StoreFiles::Identity& file) const;  // the regular file at path_ is still `file`
  bool write_changes(std::string& why);
  void note_failure(const std::string& why);
  void fold_in_recovery_files();
  std::string keep_unsaved_values(const std::string& why);
  std::string try_to_save_before_exit();

  std::string path_;
  StoreFiles& files_;
  std::unique_ptr<Connection> conn_;
  std::unordered_map<std::string, int> values_;
  std::unordered_set<std::string> dirty_;             // keys whose value in values_ is not on disk yet
  std::unordered_map<std::string, int> never_lower_;  // keep_highest() keys and their ceilings
  std::vector<std::string> recovered_from_;           // recovery files to remove once their values are saved
  bool cleared_ = false;                              // delete_all() happened since the last successful flush
  bool write_everything_ = false;                     // the file may lack anything in values_ (memory-only, fresh copy)
  bool failing_ = false;                              // saving is broken and that has been logged
  bool read_only_ = false;                            // another store owns the file
  std::string last_failure_;                          // why the last flush failed
  std::string exit_message_;                          // what the last save_before_exit() had to tell
  bool changed_since_exit_ = false;                   // set_int or delete_all since then
};

// <XDG_DATA_HOME or ~/.local/share>/groundworks/<app_id>/progress.sqlite3
std::string default_store_path(const std::string& app_id);

}  // namespace gw
