#pragma once
// The progress store's files kept in memory, for runs that must not touch the disk (millions of
// stores opened one after the other): one map of file names to bytes that serves both the
// store's own file work (StoreFiles) and SQLite, through a VFS of its own registered under a
// name of its own while the object lives. SQLite works on it as on disk: WAL with its shared
// memory, SQLite's file locks, a -wal kept when the store asks, files renamed under an open
// connection. A sync costs nothing and nothing outlives the object.
//
// Files are kept under absolute names (a relative path is taken from the working folder, as
// on disk). What is not modelled: other processes, folders (every folder exists), file kinds
// other than regular files, and running out of room. Single-threaded, like the store.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/store_files.hpp"

namespace gw {

class MemoryStoreFiles : public StoreFiles {
public:
  MemoryStoreFiles();
  ~MemoryStoreFiles() override;  // every store and SQLite connection on it must be gone by then
  MemoryStoreFiles(const MemoryStoreFiles&) = delete;
  MemoryStoreFiles& operator=(const MemoryStoreFiles&) = delete;

  // For whoever sets the files up or looks at them:
  void put(const std::string& path, std::string_view bytes);  // replaces any file there with a new one
  std::vector<std::string> names() const;                     // every file, in name order
  void clear();  // every name gone (a file still open or held lives on, nameless, until it closes)

  const char* sqlite_vfs() const override;
  Status status(const std::string& path) const override;
  std::string make_folders(const std::string& folder) override;
  HoldResult hold(const std::string& path, std::unique_ptr<Hold>& out, Identity& held, std::string& why) override;
  int move_without_replacing(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  std::string read(const std::string& path, std::size_t limit) const override;
  std::string write_durably(const std::string& path, const std::string& bytes) override;

  struct File;  // a file's bytes, its locks and its WAL shared memory

private:
  struct Vfs;
  std::shared_ptr<File> make_file(std::string_view bytes);

  std::map<std::string, std::shared_ptr<File>, std::less<>> files_;  // found by a name SQLite gives, uncopied
  std::uint64_t next_number_ = 1;
  // Shared memory the last connection of a file let go of, for the next file's connections
  // (a fresh region each time would cost a run of stores a page fault per page of it).
  std::vector<std::unique_ptr<char[]>> spare_regions_;
  std::size_t spare_region_bytes_ = 0;
  std::vector<std::string> spare_bytes_;  // the room of files gone, for the same reason
  std::string vfs_name_;
  std::unique_ptr<Vfs> vfs_;
};

}  // namespace gw
