#include "platform/store/key_value_store.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/store/saved_files.hpp"

namespace fs = std::filesystem;

namespace gw {
namespace {

// A save happens on the main thread; if another copy of the game holds the write lock we
// would rather skip this save point and retry at the next than stall the frame.
constexpr int kBusyTimeoutMs = 100;

// SQLite's own companions of a database file. A set-aside file takes them along, or a
// fresh store at the old path would pick up the old journal.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

bool is_bad_file_code(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string error_text(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : nullptr;
  return msg && *msg ? msg : sqlite3_errstr(rc);
}

// Runs a statement to the end, collecting the first column of each row as text.
int run(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (rows) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// integrity_check reports a heading and then one problem per line; one is enough for the log.
std::string first_problem(const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    std::size_t start = 0;
    while (start <= row.size()) {
      const std::size_t end = std::min(row.find('\n', start), row.size());
      const std::string line = row.substr(start, end - start);
      if (!line.empty() && line.rfind("***", 0) != 0) return line;
      start = end + 1;
    }
  }
  return "no answer";
}

bool same_ignoring_case(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Returns 0 or an errno; EEXIST when `to` is taken. Nothing already on disk is replaced.
int move_without_replacing(const std::string& from, const std::string& to) {
#if !defined(__EMSCRIPTEN__)  // the browser's file system has no exclusive rename
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // The filesystem cannot rename exclusively; a hard link refuses to replace as well.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  // No hard links either (FAT and friends): only another process could race us here.
  std::error_code ec;
  if (fs::exists(to, ec)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string timestamp_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

std::unique_ptr<KeyValueStore>& global_slot() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

}  // namespace

struct KeyValueStore::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* clear = nullptr;
  dev_t device = 0;  // which file we opened, to notice it being deleted or replaced under us
  ino_t inode = 0;

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    for (sqlite3_stmt* s : {begin, commit, rollback, upsert, clear}) sqlite3_finalize(s);
    sqlite3_close(db);
  }

  int prepare(const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
  }
};

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
  if (path_.empty()) {
    log::write("store: no progress file opened; progress will not be saved");
    failing_ = true;
    write_everything_ = true;
    return;
  }
  std::string why;
  if (!open_or_recover(why)) {
    // A file that cannot be written may still be read (a read-only folder): without its
    // values the player would see fresh progress, and the first save that works would write
    // those defaults over the real progress.
    const bool read = read_saved_values();
    log::write("store: cannot open " + path_ + ": " + why + (read ? "; its saved progress was read, and" : ";") +
               " progress is kept in memory and saving will be retried");
    failing_ = true;
    write_everything_ = true;
  }
}

bool KeyValueStore::read_saved_values() {
  // As an immutable file: in a folder it cannot write, SQLite opens a WAL file only so, since
  // it cannot make the -shm file that shared reading needs. Nothing writes there meanwhile.
  std::string uri = "file:";
  for (const char c : path_) {
    if (c == '%' || c == '?' || c == '#') {
      static const char kHex[] = "0123456789abcdef";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[c & 0xf];
    } else {
      uri += c;
    }
  }
  uri += "?immutable=1";
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
  std::vector<std::string> rows;
  ok = ok && run(db, "PRAGMA integrity_check", &rows) == SQLITE_OK && !rows.empty() && rows.front() == "ok";
  sqlite3_stmt* select = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select, nullptr) == SQLITE_OK;
  std::unordered_map<std::string, int> loaded;
  int rc = SQLITE_DONE;
  while (ok && (rc = sqlite3_step(select)) == SQLITE_ROW) {
    const unsigned char* key = sqlite3_column_text(select, 0);
    const std::int64_t v = sqlite3_column_int64(select, 1);
    if (key && sqlite3_column_type(select, 1) == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
        v <= std::numeric_limits<int>::max())
      loaded.emplace(std::string(reinterpret_cast<const char*>(key), static_cast<std::size_t>(sqlite3_column_bytes(select, 0))),
                     static_cast<int>(v));
  }
  ok = ok && rc == SQLITE_DONE;
  sqlite3_finalize(select);
  sqlite3_close(db);
  if (!ok) return false;
  values_ = std::move(loaded);
  return true;
}

KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::persistent() const { return conn_ != nullptr; }

int KeyValueStore::get_int(const std::string& key, int default_value) const {
  const auto it = values_.find(key);
  return it == values_.end() ? default_value : it->second;
}

bool KeyValueStore::has_key(const std::string& key) const { return values_.count(key) != 0; }

void KeyValueStore::set_int(const std::string& key, int value) {
  const auto [it, inserted] = values_.try_emplace(key, value);
  if (!inserted) {
    // The game re-saves every field at each save point; unchanged ones cost nothing.
    if (it->second == value) return;
    it->second = value;
  }
  dirty_.insert(key);
}

void KeyValueStore::delete_all() {
  values_.clear();
  dirty_.clear();
  cleared_ = true;
}

bool KeyValueStore::flush() {
  if (dirty_.empty() && !cleared_ && !write_everything_) return true;
  if (path_.empty()) return false;

  if (conn_ && !file_still_ours()) {
    // Committing now would land in a file nobody will ever open again.
    log::write("store: " + path_ + " was removed or replaced while the game was running; saving a fresh copy");
    conn_.reset();
    write_everything_ = true;
  }
  std::string why;
  if (!conn_) {
    if (!open_or_recover(why)) {
      note_failure(why);
      return false;
    }
    write_everything_ = true;
  }
  if (!write_changes(why)) {
    note_failure(why);
    return false;
  }
  dirty_.clear();
  cleared_ = false;
  write_everything_ = false;
  if (failing_) {
    log::write("store: saving progress to " + path_ + " works again");
    failing_ = false;
  }
  return true;
}

void KeyValueStore::note_failure(const std::string& why) {
  if (failing_) return;
  log::write("store: cannot save progress to " + path_ + ": " + why + "; will retry");
  failing_ = true;
}

bool KeyValueStore::file_still_ours() const {
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0 && st.st_dev == conn_->device && st.st_ino == conn_->inode;
}

bool KeyValueStore::write_changes(std::string& why) {
  Connection& c = *conn_;
  const auto step = [](sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  const auto upsert = [&](const std::string& key, int value) {
    sqlite3_bind_text(c.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(c.upsert, 2, value);
    const int rc = step(c.upsert);
    sqlite3_clear_bindings(c.upsert);
    return rc;
  };

  int rc = step(c.begin);
  if (rc == SQLITE_OK && cleared_) rc = step(c.clear);
  if (write_everything_) {
    for (auto it = values_.begin(); rc == SQLITE_OK && it != values_.end(); ++it)
      rc = upsert(it->first, it->second);
  } else {
    for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it)
      rc = upsert(*it, values_.at(*it));
  }
  if (rc == SQLITE_OK) rc = step(c.commit);
  if (rc == SQLITE_OK) {
    saved_files_committed();
    return true;
  }

  why = error_text(c.db, rc);
  // A failed COMMIT may already have rolled back on its own; a failed BEGIN has nothing open.
  if (!sqlite3_get_autocommit(c.db)) step(c.rollback);
  const int primary = rc & 0xff;
  if (is_bad_file_code(rc) || primary == SQLITE_READONLY) {
    // This connection will not recover; the next flush opens the file afresh (setting a
    // broken one aside) and writes everything.
    conn_.reset();
    write_everything_ = true;
  }
  return false;
}

KeyValueStore::OpenResult KeyValueStore::open_connection(std::string& why) {
  const fs::path parent = fs::path(path_).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec && !fs::is_directory(parent)) {
      why = "cannot create " + parent.string() + ": " + ec.message();
      return OpenResult::unavailable;
    }
  }

  auto c = std::make_unique<Connection>();
  int rc = sqlite3_open_v2(path_.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  const auto fail = [&](int code, std::string text) {
    why = std::move(text);
    return is_bad_file_code(code) ? OpenResult::bad_file : OpenResult::unavailable;
  };
  if (rc != SQLITE_OK) return fail(rc, error_text(c->db, rc));
  sqlite3_extended_result_codes(c->db, 1);
  sqlite3_busy_timeout(c->db, kBusyTimeoutMs);
  // Only reads until the file is known to be ours, so a file we set aside keeps its bytes.
  // Closing a WAL database normally folds the -wal into the main file and deletes it; for a
  // broken file that would rewrite it and destroy its journal.
  sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  std::vector<std::string> rows;
  // The full check, not quick_check: a key's index entry missing from a file that passes
  // quick_check makes a save add a second row for the key, and the old one is read back.
  // The store is a few pages, so the full check costs well under a millisecond.
  rc = run(c->db, "PRAGMA integrity_check", &rows);
  if (rc != SQLITE_OK) return fail(rc, error_text(c->db, rc));
  if (rows.empty() || rows.front() != "ok") {
    why = "integrity_check: " + first_problem(rows);
    return OpenResult::bad_file;
  }
  rows.clear();
  rc = run(c->db, "SELECT count(*) FROM sqlite_master", &rows);
  if (rc != SQLITE_OK) return fail(rc, error_text(c->db, rc));
  const bool empty_database = !rows.empty() && rows.front() == "0";

  sqlite3_stmt* columns = nullptr;
  rc = sqlite3_prepare_v2(c->db, "PRAGMA table_info(prefs)", -1, &columns, nullptr);
  if (rc != SQLITE_OK) return fail(rc, error_text(c->db, rc));
  struct Column {
    std::string name, type;
    int notnull, pk;
  };
  std::vector<Column> found;
  while ((rc = sqlite3_step(columns)) == SQLITE_ROW) {
    const auto text = [&](int i) {
      const unsigned char* t = sqlite3_column_text(columns, i);
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    found.push_back({text(1), text(2), sqlite3_column_int(columns, 3), sqlite3_column_int(columns, 5)});
  }
  sqlite3_finalize(columns);
  if (rc != SQLITE_DONE) return fail(rc, error_text(c->db, rc));
  if (found.empty() && !empty_database) {
    why = "it has no prefs table";
    return OpenResult::bad_file;
  }
  if (!found.empty()) {
    const bool as_we_write_it = found.size() == 2 && found[0].name == "key" &&
                                same_ignoring_case(found[0].type, "TEXT") && found[0].pk == 1 &&
                                found[1].name == "value" && same_ignoring_case(found[1].type, "INTEGER") &&
                                found[1].notnull == 1 && found[1].pk == 0;
    if (!as_we_write_it) {
      why = "its prefs table has other columns";
      return OpenResult::bad_file;
    }
  }

  // WAL + FULL: a commit is on disk when flush() returns, and a crash mid-save keeps the
  // previous save intact.
  rc = run(c->db, "PRAGMA journal_mode=WAL");
  if (rc == SQLITE_OK) rc = run(c->db, "PRAGMA synchronous=FULL");
  if (rc == SQLITE_OK && found.empty())
    rc = run(c->db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
  if (rc == SQLITE_OK) rc = c->prepare("BEGIN IMMEDIATE", &c->begin);
  if (rc == SQLITE_OK) rc = c->prepare("COMMIT", &c->commit);
  if (rc == SQLITE_OK) rc = c->prepare("ROLLBACK", &c->rollback);
  if (rc == SQLITE_OK) rc = c->prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", &c->upsert);
  if (rc == SQLITE_OK) rc = c->prepare("DELETE FROM prefs", &c->clear);
  if (rc != SQLITE_OK) return fail(rc, error_text(c->db, rc));
  sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  // Rows already in memory win: they are newer than anything this file can hold.
  std::unordered_map<std::string, int> loaded;
  sqlite3_stmt* select = nullptr;
  rc = sqlite3_prepare_v2(c->db, "SELECT key, value FROM prefs", -1, &select, nullptr);
  if (rc != SQLITE_OK) return fail(rc, error_text(c->db, rc));
  std::vector<std::string> bad_rows;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const unsigned char* key_text = sqlite3_column_text(select, 0);
    std::string key = key_text ? std::string(reinterpret_cast<const char*>(key_text),
                                             static_cast<std::size_t>(sqlite3_column_bytes(select, 0)))
                               : std::string();
    const std::int64_t v = sqlite3_column_int64(select, 1);
    if (!key_text || sqlite3_column_type(select, 1) != SQLITE_INTEGER ||
        v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      bad_rows.push_back(std::move(key));
      continue;
    }
    loaded.emplace(std::move(key), static_cast<int>(v));
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return fail(rc, error_text(c->db, rc));

  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    why = std::string("the file vanished while opening: ") + std::strerror(errno);
    return OpenResult::unavailable;
  }
  c->device = st.st_dev;
  c->inode = st.st_ino;

  for (const std::string& key : bad_rows)
    log::write("store: ignoring the unreadable value of \"" + key + "\" in " + path_ + "; using the default");
  if (!cleared_)
    for (auto& [key, value] : loaded) values_.try_emplace(key, value);
  conn_ = std::move(c);
  return OpenResult::ok;
}

bool KeyValueStore::open_or_recover(std::string& why) {
  const OpenResult first = open_connection(why);
  if (first == OpenResult::ok) return true;
  if (first == OpenResult::unavailable) return false;

  const std::string reason = why;
  std::string moved_to;
  if (!move_bad_file_aside(moved_to, why)) {
    why = "it is not a readable progress store (" + reason + ") and cannot be moved aside: " + why;
    return false;
  }
  log::write("store: " + path_ + " is not a readable progress store (" + reason + "); moved it to " +
             moved_to + " and starting with fresh progress");
  // Only this first attempt may set a file aside, so a strange filesystem cannot make us
  // shovel files around forever.
  if (open_connection(why) == OpenResult::ok) return true;
  return false;
}

bool KeyValueStore::move_bad_file_aside(std::string& moved_to, std::string& why) {
  const std::string base = path_ + ".bad-" + timestamp_now();
  std::error_code ec;
  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? base : base + "." + std::to_string(n);
    bool taken = fs::exists(target, ec);
    for (const char* suffix : kCompanionSuffixes) taken = taken || fs::exists(target + suffix, ec);
    if (taken) continue;

    const int err = move_without_replacing(path_, target);
    if (err == EEXIST) continue;
    if (err != 0) {
      why = std::strerror(err);
      return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
      if (!fs::exists(path_ + suffix, ec)) continue;
      const int e = move_without_replacing(path_ + suffix, target + suffix);
      if (e != 0) {
        why = "moved to " + target + " but not its " + suffix + " file: " + std::strerror(e);
        return false;
      }
    }
    moved_to = target;
    return true;
  }
  why = "no free name next to it";
  return false;
}

KeyValueStore& KeyValueStore::global() {
  auto& slot = global_slot();
  if (!slot) slot = std::make_unique<KeyValueStore>(std::string());
  return *slot;
}

void KeyValueStore::open_global(const std::string& path) {
  auto& slot = global_slot();
  if (slot) {
    slot->flush();
    slot.reset();  // closed before the new one opens, in case both are the same file
  }
  slot = std::make_unique<KeyValueStore>(path);
}

void KeyValueStore::close_global() {
  auto& slot = global_slot();
  if (!slot) return;
  slot->flush();
  slot.reset();
}

std::string default_store_path(const std::string& app_id) {
  fs::path base;
  // Relative XDG paths are invalid by the XDG rules and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw && pw->pw_dir ? pw->pw_dir : ".";
    }
    base = fs::path(home) / ".local" / "share";
  }
  return (base / "groundworks" / app_id / "progress.sqlite3").string();
}

}  // namespace gw
