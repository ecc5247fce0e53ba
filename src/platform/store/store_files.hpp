#pragma once
// The file work of the progress store, apart from what SQLite itself reads and writes: what
// is at a path (only a regular file is opened), the lock that makes one store the file's one
// writer, the recovery file beside it, setting a broken file aside without replacing anything,
// removing a file. With it goes the name of the SQLite VFS that holds the same files, so that
// the store and SQLite always see one and the same set of files.
//
// StoreFiles::disk() is the real file system and SQLite's default VFS: what the game uses.
// MemoryStoreFiles keeps both in memory (for runs that must not touch the disk). The VFS is
// chosen here, in code: a store path is only ever a file name.
//
// Single-threaded, like the store.

#include <cstdint>
#include <memory>
#include <string>

namespace gw {

class StoreFiles {
public:
  enum class Kind { none, regular, other, unknown };  // unknown: the path cannot be looked at
  // Which file a path named (a device and a file number), to notice it replaced or removed.
  struct Identity {
    std::uint64_t device = 0, file = 0;
    bool operator==(const Identity&) const = default;
  };
  struct Status {
    Kind kind = Kind::unknown;
    Identity identity;  // for a regular file
    std::string why;    // for other and unknown: what it is or why it cannot be looked at
  };
  // A file opened and locked as its one writer; the lock goes with the object.
  class Hold {
  public:
    virtual ~Hold() = default;
  };
  enum class HoldResult { ok, unavailable, in_use };

  virtual ~StoreFiles() = default;

  // The SQLite VFS that opens these files; nullptr for SQLite's default.
  virtual const char* sqlite_vfs() const = 0;

  virtual Status status(const std::string& path) const = 0;
  // Creates `folder` and the folders above it; empty when it exists now, else why not.
  virtual std::string make_folders(const std::string& folder) = 0;
  // Opens the regular file at `path` (created when there is none; read-only when it cannot be
  // written) and locks it as its one writer. in_use: another Hold (of this process or another)
  // has it. `held` is the file that was opened.
  virtual HoldResult hold(const std::string& path, std::unique_ptr<Hold>& out, Identity& held, std::string& why) = 0;
  // Renames `from` to `to` unless `to` exists. 0, EEXIST when `to` is taken, or another errno.
  virtual int move_without_replacing(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
  // The first `limit` bytes of the regular file at `path`; empty when there is none.
  virtual std::string read(const std::string& path, std::size_t limit) const = 0;
  // Writes `bytes` to `path` (folders made) so that it is the old file or the whole new one,
  // on disk before this returns. Empty on success, else why not.
  virtual std::string write_durably(const std::string& path, const std::string& bytes) = 0;

  // The real file system, for the life of the process.
  static StoreFiles& disk();
};

}  // namespace gw
