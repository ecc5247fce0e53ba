#include "platform/store/key_value_store.hpp"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/store/row_salvage.hpp"
#include "platform/store/saved_files.hpp"

namespace fs = std::filesystem;

namespace gw {
namespace {

// A save happens on the main thread; if another copy of the game holds the write lock we
// would rather skip this save point and retry at the next than stall the frame.
constexpr int kBusyTimeoutMs = 100;
// At exit there is no next save point: a few more tries, a moment apart.
constexpr int kExitAttempts = 3;
constexpr auto kExitRetryPause = std::chrono::milliseconds(200);

// SQLite's own companions of a database file. A set-aside file takes them along, or a
// fresh store at the old path would pick up the old journal.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// A save is one page and its frame header appended to the -wal, and one sync of it. A -wal
// that grows makes each of those syncs a journal commit of the filesystem as well (the file's
// new size and blocks), about twice the cost of the write itself; so the -wal is copied into
// the main file every this many pages and then written over from its start, and it is kept,
// at that size, from one run to the next. 100 pages: a -wal of about 400 KB, and a copy (a
// sync of the main file, and one of the -wal's restarted header) every 100 saves.
constexpr int kWalPagesBeforeCopy = 100;
// The -wal's header: a -wal whose header does not read is empty to SQLite.
constexpr int kWalHeaderBytes = 32;
// A store, its -wal or a recovery file is some kilobytes; past this it is not ours to read.
constexpr std::size_t kMostBytesRead = 64u << 20;
// A save writes its changed keys with one statement of up to this many rows (more go in turns):
// each statement run has a cost of its own (its program set up, its locks and memory taken and
// given back), which another row of the same statement does not pay again. A player's progress
// is a handful of keys.
constexpr int kRowsPerUpsert = 8;

bool is_bad_file_code(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string error_text(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : nullptr;
  return msg && *msg ? msg : sqlite3_errstr(rc);
}

// A prepared statement that finalises itself.
class Statement {
public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int prepare(sqlite3* db, const char* sql, unsigned flags = 0) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v3(db, sql, -1, flags, &stmt_, nullptr);
  }
  sqlite3_stmt* get() const { return stmt_; }
  int step() { return sqlite3_step(stmt_); }
  // Runs it to the end and makes it ready to run again; SQLITE_OK when it finished.
  int run_once() {
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  std::string text(int column) const {
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
  }

private:
  sqlite3_stmt* stmt_ = nullptr;
};

// A database connection that closes itself (after its statements, which are declared after it).
struct Database {
  sqlite3* db = nullptr;
  Database() = default;
  ~Database() { sqlite3_close_v2(db); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
};

// Runs a statement to the end, collecting the first column of each row as text.
int run(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
  Statement stmt;
  int rc = stmt.prepare(db, sql);
  if (rc != SQLITE_OK) return rc;
  while ((rc = stmt.step()) == SQLITE_ROW)
    if (rows) rows->push_back(stmt.text(0));
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The path made absolute as std::filesystem::absolute makes it, or the path itself when the
// working folder cannot be known. An absolute one is taken as it is without a path object
// (which parses it into parts), since an open asks for it a few times.
std::string absolute_name(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute.string();
}

// The file name as an SQLite URI, so that nothing in the name (a "file:" at its start, a '?')
// is ever read as an SQLite option; `options` are ours.
std::string uri_for(const std::string& path, const char* options) {
  const std::string name = absolute_name(path);
  std::string uri = "file://";
  uri.reserve(uri.size() + name.size() + 8 + std::strlen(options));
  for (const char c : name) {
    if (c == '%' || c == '?' || c == '#') {
      static const char kHex[] = "0123456789abcdef";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[c & 0xf];
    } else {
      uri += c;
    }
  }
  if (*options) uri += std::string("?") + options;
  return uri;
}

// The rows of the prefs table that are text keys with int values; the others go to `bad`.
// Stops at the first error and returns its code; what was read before it is kept.
int read_prefs(sqlite3* db, std::unordered_map<std::string, int>& out, std::vector<std::string>* bad) {
  Statement select;
  int rc = select.prepare(db, "SELECT key, value FROM prefs");
  if (rc != SQLITE_OK) return rc;
  while ((rc = select.step()) == SQLITE_ROW) {
    const bool has_key = sqlite3_column_type(select.get(), 0) != SQLITE_NULL;
    const std::int64_t v = sqlite3_column_int64(select.get(), 1);
    if (!has_key || sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max()) {
      if (bad) bad->push_back(select.text(0));
      continue;
    }
    out.emplace(select.text(0), static_cast<int>(v));
  }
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
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string timestamp_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// FNV-1a: a name for a store's recovery file in the shared state folder that stays the same
// from one build to the next.
std::string name_hash(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::unique_ptr<KeyValueStore>& global_slot() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

}  // namespace

// Members go in reverse order: the statements, then the database, then the lock on the file.
struct KeyValueStore::Connection {
  std::unique_ptr<StoreFiles::Hold> owner;  // the lock that makes this the file's one writer
  Database database;
  Statement begin, commit, rollback, clear, select_one;
  Statement upserts[kRowsPerUpsert];  // [n - 1] writes n rows; prepared when first needed
  StoreFiles::Identity file;          // which file we opened, to notice it being deleted or replaced under us
  bool ours = false;                  // set up as this store's file: closing it leaves its -wal as below

  // The -wal stays when the store closes, so that the next run writes over its blocks rather
  // than growing a new one. What it holds must not be read again: by then it is all in the
  // main file, and should that file be deleted (a player starting afresh) or replaced (an
  // older copy put back), SQLite would lay these pages over the new one. So once everything
  // is copied over, its header is cleared, which makes it empty to SQLite; until then (a
  // second copy of the game still reading an older state) it is left as it is.
  ~Connection() {
    sqlite3* d = database.db;
    if (!ours || !d) return;
    int frames = -1, copied = -1;
    if (sqlite3_wal_checkpoint_v2(d, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied) != SQLITE_OK || frames < 0 ||
        copied != frames)
      return;
    sqlite3_file* wal = nullptr;
    if (sqlite3_file_control(d, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) != SQLITE_OK || !wal || !wal->pMethods)
      return;
    static constexpr char kCleared[kWalHeaderBytes] = {};
    wal->pMethods->xWrite(wal, kCleared, kWalHeaderBytes, 0);
  }

  sqlite3* db() const { return database.db; }
  int prepare(Statement& s, const char* sql) { return s.prepare(database.db, sql, SQLITE_PREPARE_PERSISTENT); }

  // The statement that writes `rows` keys (1 to kRowsPerUpsert) and their values, bound as
  // ?1, ?2 for the first, ?3, ?4 for the second...; nullptr (with the code in `rc`) when it
  // cannot be prepared. An update in place keeps a row where it is: a save of the progress
  // keys changes one page of the file.
  Statement* upsert_of(int rows, int& rc) {
    Statement& s = upserts[rows - 1];
    rc = SQLITE_OK;
    if (s.get()) return &s;
    std::string sql = "INSERT INTO prefs(key, value) VALUES";
    for (int row = 0; row < rows; ++row)
      sql += (row ? ",(?" : "(?") + std::to_string(2 * row + 1) + ", ?" + std::to_string(2 * row + 2) + ")";
    sql += " ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    rc = prepare(s, sql.c_str());
    return rc == SQLITE_OK ? &s : nullptr;
  }

  // A failed SQLite call: a broken file is set aside, anything else leaves the file as it is.
  static OpenResult failure(sqlite3* d, int rc, std::string& why) {
    why = error_text(d, rc);
    return is_bad_file_code(rc) ? OpenResult::bad_file : OpenResult::unavailable;
  }

  // Whether the file is one we can take as it is: it passes the full integrity check (not
  // quick_check: a key's index entry missing from a file that passes quick_check makes a save
  // add a second row for the key, and the old one is read back; the store is a few pages, so
  // the full check costs well under a millisecond), and it is empty or holds the prefs table
  // exactly as we make it.
  static OpenResult check_contents(sqlite3* d, bool& has_table, std::string& why) {
    std::vector<std::string> rows;
    int rc = run(d, "PRAGMA integrity_check", &rows);
    if (rc != SQLITE_OK) return failure(d, rc, why);
    if (rows.empty() || rows.front() != "ok") {
      why = "integrity_check: " + first_problem(rows);
      return OpenResult::bad_file;
    }
    rows.clear();
    rc = run(d, "SELECT count(*) FROM sqlite_master", &rows);
    if (rc != SQLITE_OK) return failure(d, rc, why);
    const bool empty_database = !rows.empty() && rows.front() == "0";

    struct Column {
      std::string name, type;
      int notnull, pk;
    };
    std::vector<Column> found;
    Statement columns;
    rc = columns.prepare(d, "PRAGMA table_info(prefs)");
    if (rc != SQLITE_OK) return failure(d, rc, why);
    while ((rc = columns.step()) == SQLITE_ROW)
      found.push_back({columns.text(1), columns.text(2), sqlite3_column_int(columns.get(), 3),
                       sqlite3_column_int(columns.get(), 5)});
    if (rc != SQLITE_DONE) return failure(d, rc, why);
    has_table = !found.empty();
    if (!has_table && !empty_database) {
      why = "it has no prefs table";
      return OpenResult::bad_file;
    }
    const bool as_we_write_it = found.size() == 2 && found[0].name == "key" &&
                                same_ignoring_case(found[0].type, "TEXT") && found[0].pk == 1 &&
                                found[1].name == "value" && same_ignoring_case(found[1].type, "INTEGER") &&
                                found[1].notnull == 1 && found[1].pk == 0;
    if (has_table && !as_we_write_it) {
      why = "its prefs table has other columns";
      return OpenResult::bad_file;
    }
    return OpenResult::ok;
  }

  // Opens the file at `path` for the lock that makes this connection its one writer. Only a
  // regular file (or none, which is created) is opened: SQLite would block for ever opening a
  // FIFO. The lock is let go only after SQLite has closed the file (members go in reverse order).
  OpenResult take_ownership(StoreFiles& files, const std::string& path, std::string& why) {
    switch (files.hold(path, owner, file, why)) {
      case StoreFiles::HoldResult::ok: return OpenResult::ok;
      case StoreFiles::HoldResult::in_use: return OpenResult::in_use;
      case StoreFiles::HoldResult::unavailable: break;
    }
    return OpenResult::unavailable;
  }

  // WAL + FULL: a commit is on disk when flush() returns, and a crash mid-save keeps the
  // previous save intact. Then the table, if the file is new, and the statements of a save.
  OpenResult set_up(bool has_table, std::string& why) {
    sqlite3* d = database.db;
    int rc = run(d, "PRAGMA journal_mode=WAL");
    if (rc == SQLITE_OK) rc = run(d, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK) rc = sqlite3_wal_autocheckpoint(d, kWalPagesBeforeCopy);
    int keep = 1;  // a file system that cannot keep it loses only the speed
    sqlite3_file_control(d, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    if (rc == SQLITE_OK && !has_table)
      rc = run(d, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    if (rc == SQLITE_OK) rc = prepare(begin, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = prepare(commit, "COMMIT");
    if (rc == SQLITE_OK) rc = prepare(rollback, "ROLLBACK");
    if (rc == SQLITE_OK) rc = prepare(clear, "DELETE FROM prefs");
    if (rc == SQLITE_OK) rc = prepare(select_one, "SELECT value FROM prefs WHERE key = ?1");
    return rc == SQLITE_OK ? OpenResult::ok : failure(d, rc, why);
  }
};

KeyValueStore::KeyValueStore(std::string path, StoreFiles& files) : path_(std::move(path)), files_(files) {
  if (path_.empty()) {
    log::write("store: no progress file opened; progress will not be saved");
    failing_ = true;
    write_everything_ = true;
    return;
  }
  std::string why;
  if (!open_or_recover(why)) {
    // A file that cannot be written may still be read (a read-only folder, another copy of the
    // game holding it): without its values the player would see fresh progress, and the first
    // save that works would write those defaults over the real progress.
    const bool read = read_saved_values();
    if (read_only_) {
      log::write("store: the game is already running on " + path_ +
                 (read ? "; its saved progress was read, and" : ";") + " this copy plays without saving");
      return;
    }
    log::write("store: cannot open " + path_ + ": " + why + (read ? "; its saved progress was read, and" : ";") +
               " progress is kept in memory and saving will be retried");
    failing_ = true;
    last_failure_ = why;
    write_everything_ = true;
  }
  fold_in_recovery_files();
}

bool KeyValueStore::read_saved_values() {
  if (files_.status(path_).kind != StoreFiles::Kind::regular) return false;
  // Read-only first, which sees what another copy of the game committed to its -wal; then as
  // an immutable file: in a folder it cannot write, SQLite opens a WAL file only so, since it
  // cannot make the -shm file that shared reading needs.
  for (const char* options : {"mode=ro", "immutable=1"}) {
    Database d;
    if (sqlite3_open_v2(uri_for(path_, options).c_str(), &d.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        files_.sqlite_vfs()) != SQLITE_OK)
      continue;
    sqlite3_busy_timeout(d.db, kBusyTimeoutMs);
    std::vector<std::string> rows;
    if (run(d.db, "PRAGMA integrity_check", &rows) != SQLITE_OK || rows.empty() || rows.front() != "ok") continue;
    std::unordered_map<std::string, int> loaded;
    if (read_prefs(d.db, loaded, nullptr) != SQLITE_OK) continue;
    values_ = std::move(loaded);
    return true;
  }
  return false;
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
  changed_since_exit_ = true;
}

void KeyValueStore::delete_all() {
  changed_since_exit_ = true;
  values_.clear();
  dirty_.clear();
  cleared_ = true;
}

void KeyValueStore::keep_highest(const std::string& key, int ceiling) { never_lower_[key] = ceiling; }

bool KeyValueStore::flush() {
  if (read_only_ || path_.empty()) return false;
  if (conn_ && !path_holds(conn_->file)) {
    // Committing now would land in a file nobody will ever open again.
    log::write("store: " + path_ + " was removed or replaced while the game was running; saving a fresh copy");
    conn_.reset();
    write_everything_ = true;
  }
  if (dirty_.empty() && !cleared_ && !write_everything_) return true;

  std::string why;
  if (!conn_) {
    if (!open_or_recover(why)) {
      if (read_only_) {
        log::write("store: another copy of the game took " + path_ + " over; this copy stops saving");
        return false;
      }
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
  last_failure_.clear();
  if (failing_) {
    log::write("store: saving progress to " + path_ + " works again");
    failing_ = false;
  }
  for (const std::string& file : recovered_from_) files_.remove(file);
  recovered_from_.clear();
  return true;
}

void KeyValueStore::note_failure(const std::string& why) {
  last_failure_ = why;
  if (failing_) return;
  log::write("store: cannot save progress to " + path_ + ": " + why + "; will retry");
  failing_ = true;
}

bool KeyValueStore::path_holds(const StoreFiles::Identity& file) const {
  const StoreFiles::Status now = files_.status(path_);
  return now.kind == StoreFiles::Kind::regular && now.identity == file;
}

bool KeyValueStore::write_changes(std::string& why) {
  Connection& c = *conn_;
  // Writes the `count` rows from `it` on, `row(*it)` giving a key and its value, up to
  // kRowsPerUpsert to a statement. The keys are bound where they are: they stay put until the
  // statement has run.
  const auto upsert_all = [&](auto it, std::size_t count, const auto& row) {
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK && count > 0) {
      const int rows = static_cast<int>(std::min<std::size_t>(kRowsPerUpsert, count));
      Statement* s = c.upsert_of(rows, rc);
      if (!s) break;
      for (int i = 0; i < rows; ++i, ++it) {
        const auto [key, value] = row(*it);
        sqlite3_bind_text(s->get(), 2 * i + 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
        sqlite3_bind_int(s->get(), 2 * i + 2, value);
      }
      count -= static_cast<std::size_t>(rows);
      rc = s->run_once();
      sqlite3_clear_bindings(s->get());
    }
    return rc;
  };
  // A key that never goes down: the file may hold a higher value than ours, written by
  // another program or an older store. Read inside the write transaction, so nothing can
  // slip in between.
  const auto raise_to_saved = [&](const std::string& key, int ceiling) {
    const auto it = values_.find(key);
    if (it == values_.end()) return SQLITE_OK;
    sqlite3_bind_text(c.select_one.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = c.select_one.step();
    if (rc == SQLITE_ROW && sqlite3_column_type(c.select_one.get(), 0) == SQLITE_INTEGER) {
      const std::int64_t in_file = sqlite3_column_int64(c.select_one.get(), 0);
      const std::int64_t saved = std::min<std::int64_t>(in_file, ceiling);
      if (in_file > ceiling) dirty_.insert(key);  // no value it can have: ours replaces it
      if (saved > it->second) {
        log::write("store: \"" + key + "\" in " + path_ + " is " + std::to_string(saved) + ", above this run's " +
                   std::to_string(it->second) + "; keeping " + std::to_string(saved));
        it->second = static_cast<int>(saved);
      }
    }
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(c.select_one.get());
    sqlite3_clear_bindings(c.select_one.get());
    return rc;
  };

  // A save that is one statement is a transaction of its own, as durable as one begun and
  // committed around it; that saves running the two statements that would.
  const bool one_statement =
      !cleared_ && never_lower_.empty() && (write_everything_ ? values_.size() : dirty_.size()) <= kRowsPerUpsert;
  int rc = one_statement ? SQLITE_OK : c.begin.run_once();
  if (rc == SQLITE_OK && cleared_) rc = c.clear.run_once();
  if (!cleared_)
    for (auto it = never_lower_.begin(); rc == SQLITE_OK && it != never_lower_.end(); ++it)
      rc = raise_to_saved(it->first, it->second);
  using Row = std::pair<const std::string*, int>;
  if (rc == SQLITE_OK)
    rc = write_everything_
             ? upsert_all(values_.begin(), values_.size(), [](const auto& kv) { return Row(&kv.first, kv.second); })
             : upsert_all(dirty_.begin(), dirty_.size(),
                          [&](const std::string& key) { return Row(&key, values_.at(key)); });
  if (rc == SQLITE_OK && !one_statement) rc = c.commit.run_once();
  if (rc == SQLITE_OK) {
    saved_files_committed();
    return true;
  }

  why = error_text(c.db(), rc);
  // A failed COMMIT may already have rolled back on its own; a failed BEGIN has nothing open.
  if (!sqlite3_get_autocommit(c.db())) c.rollback.run_once();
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
    const std::string failed = files_.make_folders(parent.string());
    if (!failed.empty()) {
      why = "cannot create " + parent.string() + ": " + failed;
      return OpenResult::unavailable;
    }
  }
  auto c = std::make_unique<Connection>();
  OpenResult result = c->take_ownership(files_, path_, why);
  if (result == OpenResult::in_use) read_only_ = true;
  if (result != OpenResult::ok) return result;

  sqlite3*& db = c->database.db;
  // The connection is the store's alone, on the game's main thread: SQLite need not guard it
  // with a mutex of its own, which every call into it would take and give back.
  int rc = sqlite3_open_v2(uri_for(path_, "").c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                           files_.sqlite_vfs());
  if (rc != SQLITE_OK) return Connection::failure(db, rc, why);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Only reads until the file is known to be ours, so a file we set aside keeps its bytes.
  // Closing a WAL database normally folds the -wal into the main file and deletes it; for a
  // broken file that would rewrite it and destroy its journal.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  bool has_table = false;
  if ((result = Connection::check_contents(db, has_table, why)) != OpenResult::ok) return result;
  if ((result = c->set_up(has_table, why)) != OpenResult::ok) return result;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  std::unordered_map<std::string, int> loaded;
  std::vector<std::string> bad_rows;
  rc = read_prefs(db, loaded, &bad_rows);
  if (rc != SQLITE_OK) return Connection::failure(db, rc, why);
  if (!path_holds(c->file)) {
    why = "the file was removed or replaced while opening";
    return OpenResult::unavailable;
  }

  for (const std::string& key : bad_rows)
    log::write("store: ignoring the unreadable value of \"" + key + "\" in " + path_ + "; using the default");
  // Rows already in memory win: they are newer than anything this file can hold.
  if (!cleared_)
    for (auto& [key, value] : loaded) values_.try_emplace(key, value);
  c->ours = true;
  conn_ = std::move(c);
  return OpenResult::ok;
}

bool KeyValueStore::open_or_recover(std::string& why) {
  const OpenResult first = open_connection(why);
  if (first == OpenResult::ok) return true;
  if (first != OpenResult::bad_file) return false;

  const std::string reason = why;
  std::string moved_to;
  if (!move_bad_file_aside(moved_to, why)) {
    why = "it is not a readable progress store (" + reason + ") and cannot be moved aside: " + why;
    return false;
  }
  // Only this first attempt may set a file aside, so a strange filesystem cannot make us
  // shovel files around forever.
  const bool opened = open_connection(why) == OpenResult::ok;
  const std::size_t before = values_.size();
  if (opened) take_rows_from(moved_to);
  const std::size_t taken = values_.size() - std::min(before, values_.size());
  log::write("store: " + path_ + " is not a readable progress store (" + reason + "); moved it to " + moved_to +
             (taken ? " and kept the " + std::to_string(taken) + " values that still read from it"
                    : " and starting with fresh progress"));
  return opened;
}

// The rows of a set-aside file that still read: what SQLite reads of its prefs table (an
// extra column, a broken index), else straight from its pages (a broken table). Rows this
// store already holds win.
void KeyValueStore::take_rows_from(const std::string& set_aside) {
  std::unordered_map<std::string, int> rows;
  bool complete = false;
  {
    Database d;
    const std::string shm = set_aside + "-shm";
    const bool had_shm = files_.status(shm).kind != StoreFiles::Kind::none;
    if (sqlite3_open_v2(uri_for(set_aside, "mode=ro").c_str(), &d.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        files_.sqlite_vfs()) == SQLITE_OK) {
      sqlite3_db_config(d.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      complete = read_prefs(d.db, rows, nullptr) == SQLITE_OK;
    }
    sqlite3_close_v2(d.db);
    d.db = nullptr;
    if (!had_shm) files_.remove(shm);  // reading made it; the set-aside file keeps only its own companions
  }
  if (!complete)
    for (const auto& [key, value] :
         salvage_rows(files_.read(set_aside, kMostBytesRead), files_.read(set_aside + "-wal", kMostBytesRead)))
      rows.emplace(key, value);
  if (cleared_) return;
  for (const auto& [key, value] : rows)
    if (values_.try_emplace(key, value).second) dirty_.insert(key);
}

bool KeyValueStore::move_bad_file_aside(std::string& moved_to, std::string& why) {
  const std::string base = path_ + ".bad-" + timestamp_now();
  const auto exists = [&](const std::string& file) { return files_.status(file).kind != StoreFiles::Kind::none; };
  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? base : base + "." + std::to_string(n);
    bool taken = exists(target);
    for (const char* suffix : kCompanionSuffixes) taken = taken || exists(target + suffix);
    if (taken) continue;

    const int err = files_.move_without_replacing(path_, target);
    if (err == EEXIST) continue;
    if (err != 0) {
      why = std::strerror(err);
      return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
      if (!exists(path_ + suffix)) continue;
      const int e = files_.move_without_replacing(path_ + suffix, target + suffix);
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

std::vector<std::string> KeyValueStore::recovery_paths(const std::string& path) {
  std::vector<std::string> out = {path + ".unsaved"};
  // Joined as std::filesystem::path joins them: one '/' between parts.
  const auto in_folder = [](std::string& folder, const char* name) {
    if (folder.back() != '/') folder += '/';
    folder += name;
  };
  std::string file;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    file = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    file = home;
    in_folder(file, ".local/state");
  }
  if (file.empty()) return out;
  in_folder(file, "groundworks/unsaved/");
  file += name_hash(absolute_name(path));
  file += ".json";
  out.push_back(std::move(file));
  return out;
}

// Unsaved values a closing game left behind are newer than the file: they go back in, and
// are saved at once so their recovery file can go.
void KeyValueStore::fold_in_recovery_files() {
  bool any = false;
  for (const std::string& file : recovery_paths(path_)) {
    if (files_.status(file).kind != StoreFiles::Kind::regular) continue;
    const std::string text = files_.read(file, kMostBytesRead);
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    std::map<std::string, int> values;
    bool readable = j.is_object() && j.contains("values") && j["values"].is_object();
    if (readable)
      for (const auto& [key, value] : j["values"].items()) {
        if (!value.is_number_integer() || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max()) {
          readable = false;
          break;
        }
        values[key] = value.get<int>();
      }
    if (!readable) {
      log::write("store: " + file + " does not hold unsaved progress that can be read; left as it is");
      continue;
    }
    if (j.contains("reset") && j["reset"].is_boolean() && j["reset"].get<bool>()) delete_all();
    for (const auto& [key, value] : values) set_int(key, value);
    log::write("store: restored " + std::to_string(values.size()) +
               " values that a closing game could not save, from " + file);
    recovered_from_.push_back(file);
    any = true;
  }
  if (any) flush();
}

std::string KeyValueStore::keep_unsaved_values(const std::string& why) {
  nlohmann::json values = nlohmann::json::object();
  if (write_everything_ || cleared_) {
    for (const auto& [key, value] : values_) values[key] = value;
  } else {
    for (const std::string& key : dirty_) values[key] = values_.at(key);
  }
  const nlohmann::json j = {{"store", path_}, {"reset", cleared_}, {"values", values}};
  const std::string text = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string failures;
  for (const std::string& file : recovery_paths(path_)) {
    const std::string failed = files_.write_durably(file, text);
    if (failed.empty()) {
      log::write("store: could not save progress to " + path_ + " (" + why + "); the unsaved values are kept in " +
                 file + " and come back at the next start");
      return "Your progress could not be saved (" + why + "). It is kept in " + file +
             " and comes back the next time you play.";
    }
    failures += (failures.empty() ? "" : "; ") + file + ": " + failed;
  }
  log::write("store: could not save progress to " + path_ + " (" + why + ") nor keep it anywhere else (" + failures +
             "); this session's progress is lost");
  return "Your progress could not be saved (" + why + ") and this session's progress is lost.";
}

std::string KeyValueStore::save_before_exit() {
  if (path_.empty()) return {};
  if (!exit_message_.empty() && !changed_since_exit_) return exit_message_;
  changed_since_exit_ = false;
  exit_message_ = try_to_save_before_exit();
  return exit_message_;
}

std::string KeyValueStore::try_to_save_before_exit() {
  if (read_only_) {
    if (dirty_.empty() && !cleared_) return {};
    return "This copy of the game did not save its progress: another copy was running on the same progress file.";
  }
  for (int attempt = 0; attempt < kExitAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kExitRetryPause);
    if (flush()) return {};
    if (read_only_) return try_to_save_before_exit();
  }
  return keep_unsaved_values(last_failure_.empty() ? "the file cannot be written" : last_failure_);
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

std::string KeyValueStore::close_global() {
  auto& slot = global_slot();
  if (!slot) return {};
  std::string message = slot->save_before_exit();
  slot.reset();
  return message;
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
