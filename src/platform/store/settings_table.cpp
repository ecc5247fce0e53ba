/*
 * Loads the settings rows into memory once, then writes back only the changed ones. set() records
 * a change in both rows_, which get() reads, and dirty_, which flush() empties after its COMMIT
 * succeeds. The constructor and flush() each open a connection of their own and close it on
 * return, so none stays open between calls. A failed flush keeps dirty_ whole for the next one.
 */
#include "platform/store/settings_table.hpp"

#include <sqlite3.h>

#include <utility>

#include "platform/core/log.hpp"

namespace gw {
namespace {

constexpr int kBusyTimeoutMs = 100;
constexpr const char* kCreate = "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)";

// One connection for one read or one write, closed on every path.
struct Db {
  sqlite3* db = nullptr;
  Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  // sqlite3_open_v2 can leave a handle even when it fails, so that one is closed here too; a null
  // handle is ignored.
  ~Db() { sqlite3_close(db); }
  bool open(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return true;
  }
  std::string error() const { return db ? sqlite3_errmsg(db) : "cannot open"; }
};

std::string column_text(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : "";
}

}  // namespace

SettingsTable::SettingsTable(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  Db d;
  if (!d.open(path_, SQLITE_OPEN_READONLY)) return;  // no file yet: nothing saved, nothing to say
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(d.db, "SELECT key, value FROM settings", -1, &select, nullptr) != SQLITE_OK)
    return;  // no table yet
  int rc = SQLITE_ROW;
  // A TEXT PRIMARY KEY in SQLite may still hold NULL; such a row is skipped, or it would read as
  // the empty key.
  while ((rc = sqlite3_step(select)) == SQLITE_ROW)
    if (sqlite3_column_type(select, 0) != SQLITE_NULL) rows_[column_text(select, 0)] = column_text(select, 1);
  if (rc != SQLITE_DONE)
    log::write("settings: cannot read them all from " + path_ + ": " + d.error() + "; the rest keep their defaults");
  sqlite3_finalize(select);
}

std::optional<std::string> SettingsTable::get(const std::string& key) const {
  const auto it = rows_.find(key);
  if (it == rows_.end()) return std::nullopt;
  return it->second;
}

void SettingsTable::set(const std::string& key, const std::string& value) {
  const auto it = rows_.find(key);
  // An unchanged value stays out of dirty_, so flush() may have nothing to write.
  if (it != rows_.end() && it->second == value) return;
  rows_[key] = value;
  dirty_[key] = value;
}

bool SettingsTable::flush() {
  if (dirty_.empty()) return true;
  if (path_.empty()) return false;
  Db d;
  std::string why;
  bool ok = d.open(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3_stmt* upsert = nullptr;
  ok = ok && sqlite3_exec(d.db, kCreate, nullptr, nullptr, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_exec(d.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(d.db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1, &upsert,
                                nullptr) == SQLITE_OK;
  for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
    // SQLITE_STATIC makes SQLite read the strings in place: dirty_ must not change until the
    // statement is finalized.
    sqlite3_bind_text(upsert, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert, 2, it->second.data(), static_cast<int>(it->second.size()), SQLITE_STATIC);
    ok = sqlite3_step(upsert) == SQLITE_DONE;
    sqlite3_reset(upsert);
  }
  sqlite3_finalize(upsert);
  ok = ok && sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    why = d.error();
    // Autocommit is off only while the BEGIN is in force; SQLite may have rolled back by itself
    // already, and a failed open never began.
    if (d.db && !sqlite3_get_autocommit(d.db)) sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!failing_) log::write("settings: cannot save them to " + path_ + ": " + why + "; will retry");
    failing_ = true;
    return false;
  }
  dirty_.clear();
  failing_ = false;
  return true;
}

}  // namespace gw
