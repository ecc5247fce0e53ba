/*
 * Keeps a whole set of files in memory and serves them two ways: to the store through the
 * StoreFiles calls, and to SQLite through a VFS registered under a name of its own. Both sides
 * look names up in the same map, files_, so what SQLite writes is what read() and status() see. A
 * name leads to a shared File that holds the bytes, the SQLite locks and the WAL's shared memory.
 * Open connections and holds share that File, so it outlives its name, as an unlinked file does on
 * disk. Connections and holds must be gone before the MemoryStoreFiles is.
 */
#include "platform/store/memory_store_files.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace gw {

// One file's contents and the state its users share. The locks live here rather than in the
// connection, so two connections on the same File block each other while two Files never do, even
// if they had the same name in turn.
struct MemoryStoreFiles::File {
  MemoryStoreFiles* owner = nullptr;
  std::string bytes;
  // Serves as the file's identity in status() and hold(): a new File under an old name has a new
  // number, while a moved one keeps its own.
  std::uint64_t number = 0;
  bool held = false;  // a Hold has it: the store's one writer

  // SQLite's file locks, over every connection that has the file open.
  int shared = 0;
  // These flags do not say who set them; each OpenFile remembers its own level in lock and
  // has_reserved.
  bool reserved = false, pending = false, exclusive = false;

  // The WAL's shared memory, while a connection has it mapped.
  std::vector<std::unique_ptr<char[]>> regions;
  int mapped_by = 0;
  // For each slot, how many connections share it; the bit masks in OpenFile record which slots a
  // given connection counts in.
  int shm_shared[SQLITE_SHM_NLOCK] = {};
  bool shm_exclusive[SQLITE_SHM_NLOCK] = {};

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Its bytes' room goes back to the owner, for the next file to grow into.
  ~File() {
    // Clearing leaves the string its capacity, which is the point of handing it back. The owner
    // must still be alive here.
    bytes.clear();
    owner->spare_bytes_.push_back(std::move(bytes));
  }
};

namespace {

using File = MemoryStoreFiles::File;

// `path` as the name its file is kept under: absolute, as SQLite is given it; a relative path
// is taken from the working folder, as on disk. `storage` holds a name that had to be made.
const std::string& name_of(const std::string& path, std::string& storage) {
  // The result refers to either path or storage, so both must outlive it. Absolute names are taken
  // as written: "/a/../b" and "/b" are two different files here.
  if (!path.empty() && path[0] == '/') return path;
  std::error_code ec;
  storage = std::filesystem::absolute(path, ec).string();
  return ec ? path : storage;
}

// Marks the file as held for as long as this object lives. It sets the flag without looking, so
// hold() has to check it first. Sharing the File keeps the flag valid even if the name is removed
// or replaced meanwhile.
class MemoryHold : public StoreFiles::Hold {
public:
  explicit MemoryHold(std::shared_ptr<File> f) : file_(std::move(f)) { file_->held = true; }
  ~MemoryHold() override { file_->held = false; }
  MemoryHold(const MemoryHold&) = delete;
  MemoryHold& operator=(const MemoryHold&) = delete;

private:
  std::shared_ptr<File> file_;
};

}  // namespace

// SQLite's view of the files. An open file is an OpenFile made in the memory SQLite gives
// xOpen and destroyed by xClose.
struct MemoryStoreFiles::Vfs {
  struct OpenFile {
    sqlite3_file base;  // first: SQLite hands back a pointer to it
    MemoryStoreFiles* owner;
    std::shared_ptr<File> file;
    const char* name;  // nullptr for SQLite's nameless temporary files (SQLite keeps it until xClose)
    bool read_only;
    bool delete_on_close;
    bool persist_wal;
    // Set only if this connection took RESERVED. A connection can go from SHARED straight to
    // PENDING while another one holds RESERVED, and must not clear that one's flag when it
    // unlocks.
    bool has_reserved;
    int lock;
    bool shm_mapped;
    unsigned shm_shared_held;  // one bit per lock slot
    unsigned shm_exclusive_held;
  };

  // SQLite keeps this struct's address while it is registered, so it must not move; its pAppData
  // leads back to the owner.
  sqlite3_vfs vfs{};

  static MemoryStoreFiles& of(sqlite3_vfs* v) { return *static_cast<MemoryStoreFiles*>(v->pAppData); }
  static OpenFile& of(sqlite3_file* f) { return *reinterpret_cast<OpenFile*>(f); }

  // Only the pointer to name is kept, so the string must stay alive and unchanged while the VFS is
  // registered.
  Vfs(MemoryStoreFiles* owner, const char* name) {
    // Time, randomness and sleeping are the system's; the files are ours.
    const sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(OpenFile));
    vfs.mxPathname = system ? system->mxPathname : 512;
    vfs.zName = name;
    vfs.pAppData = owner;
    vfs.xOpen = &open;
    vfs.xDelete = &remove;
    vfs.xAccess = &access;
    vfs.xFullPathname = &full_pathname;
    if (system) {
      vfs.xDlOpen = system->xDlOpen;
      vfs.xDlError = system->xDlError;
      vfs.xDlSym = system->xDlSym;
      vfs.xDlClose = system->xDlClose;
      vfs.xRandomness = system->xRandomness;
      vfs.xSleep = system->xSleep;
      vfs.xCurrentTime = system->xCurrentTime;
      vfs.xGetLastError = system->xGetLastError;
      // This member exists only from version 2 of the struct on; with a null here SQLite uses
      // xCurrentTime.
      vfs.xCurrentTimeInt64 = system->iVersion >= 2 ? system->xCurrentTimeInt64 : nullptr;
    }
  }

  static int open(sqlite3_vfs* v, const char* name, sqlite3_file* out, int flags, int* out_flags) {
    MemoryStoreFiles& self = of(v);
    // SQLite calls xClose after a failed open too if pMethods is set, so it is nulled before the
    // first return that can fail.
    out->pMethods = nullptr;
    std::shared_ptr<File> file;
    if (name) {
      const auto it = self.files_.find(std::string_view(name));
      if (it != self.files_.end()) {
        // Together these flags mean the file must be newly made, so an existing one is an error.
        if ((flags & SQLITE_OPEN_EXCLUSIVE) && (flags & SQLITE_OPEN_CREATE)) return SQLITE_CANTOPEN;
        file = it->second;
      } else {
        if (!(flags & SQLITE_OPEN_CREATE)) return SQLITE_CANTOPEN;
        file = self.make_file({});
        self.files_.emplace(name, file);
      }
    } else {
      // A nameless file never enters files_, so it goes when its connection closes.
      file = self.make_file({});
    }
    // SQLite gives raw memory, so the shared_ptr inside has to be constructed before it is
    // assigned. The braces also zero the rest, which starts the connection at SQLITE_LOCK_NONE
    // with no slots held.
    auto* f = new (out) OpenFile{};
    f->owner = &self;
    f->file = std::move(file);
    f->name = name;
    f->read_only = (flags & SQLITE_OPEN_READONLY) != 0;
    f->delete_on_close = (flags & SQLITE_OPEN_DELETEONCLOSE) != 0;
    f->base.pMethods = &kMethods;
    if (out_flags) *out_flags = flags;
    return SQLITE_OK;
  }

  static int remove(sqlite3_vfs* v, const char* name, int) {
    MemoryStoreFiles& self = of(v);
    const auto it = self.files_.find(std::string_view(name));
    if (it == self.files_.end()) return SQLITE_IOERR_DELETE_NOENT;
    // Only the name goes; connections that have the file open go on using the same File.
    self.files_.erase(it);
    return SQLITE_OK;
  }

  static int access(sqlite3_vfs* v, const char* name, int, int* result) {
    *result = of(v).files_.find(std::string_view(name)) != of(v).files_.end();
    return SQLITE_OK;
  }

  static int full_pathname(sqlite3_vfs*, const char* given, int size, char* out) {
    const std::string path(given);
    std::string storage;
    const std::string& name = name_of(path, storage);
    // The terminating zero needs a byte as well: with a size of 512 the longest name that fits has
    // 511 characters.
    if (name.size() >= static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
    sqlite3_snprintf(size, out, "%s", name.c_str());
    return SQLITE_OK;
  }

  static int close(sqlite3_file* f) {
    OpenFile& o = of(f);
    // Locks and shared memory are let go while o.file is still there; the destructor below drops
    // it.
    shm_unmap(f, 0);
    unlock(f, SQLITE_LOCK_NONE);
    if (o.delete_on_close && o.name) {
      const auto it = o.owner->files_.find(std::string_view(o.name));
      // The name may lead to a newer File by now, and that one must stay.
      if (it != o.owner->files_.end() && it->second == o.file) o.owner->files_.erase(it);
    }
    // SQLite frees the memory itself, so only the destructor is run.
    o.~OpenFile();
    return SQLITE_OK;
  }

  static int read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    const std::string& bytes = of(f).file->bytes;
    const auto want = static_cast<std::size_t>(amount);
    const auto at = static_cast<std::size_t>(offset);
    // With 100 bytes in the file, a read of 64 at offset 80 copies 20, zeroes the other 44 and
    // reports a short read. At or past the end it copies none.
    const std::size_t have = at < bytes.size() ? std::min(want, bytes.size() - at) : 0;
    if (have) std::memcpy(buf, bytes.data() + at, have);
    if (have == want) return SQLITE_OK;
    std::memset(static_cast<char*>(buf) + have, 0, want - have);  // what SQLite expects of a short read
    return SQLITE_IOERR_SHORT_READ;
  }

  static int write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    OpenFile& o = of(f);
    if (o.read_only) return SQLITE_IOERR_WRITE;
    std::string& bytes = o.file->bytes;
    const auto at = static_cast<std::size_t>(offset);
    const auto n = static_cast<std::size_t>(amount);
    // Writing past the end fills the gap with zeros: 10 bytes at offset 200 of a 100-byte file
    // make it 210 long, with 100 to 199 zero.
    if (bytes.size() < at + n) bytes.resize(at + n);
    std::memcpy(bytes.data() + at, buf, n);
    return SQLITE_OK;
  }

  static int truncate(sqlite3_file* f, sqlite3_int64 size) {
    OpenFile& o = of(f);
    if (o.read_only) return SQLITE_IOERR_TRUNCATE;
    // Only ever shrinks; a size at or above the present one changes nothing and still succeeds.
    if (static_cast<std::size_t>(size) < o.file->bytes.size()) o.file->bytes.resize(static_cast<std::size_t>(size));
    return SQLITE_OK;
  }

  static int sync(sqlite3_file*, int) { return SQLITE_OK; }

  static int file_size(sqlite3_file* f, sqlite3_int64* size) {
    *size = static_cast<sqlite3_int64>(of(f).file->bytes.size());
    return SQLITE_OK;
  }

  // SQLite's lock levels: any number of SHARED, one RESERVED beside them, PENDING keeps new
  // readers out until the last one goes, then EXCLUSIVE.
  static int lock(sqlite3_file* f, int level) {
    OpenFile& o = of(f);
    File& file = *o.file;
    if (o.lock >= level) return SQLITE_OK;
    if (level == SQLITE_LOCK_SHARED) {
      if (file.pending || file.exclusive) return SQLITE_BUSY;
      ++file.shared;
      o.lock = SQLITE_LOCK_SHARED;
      return SQLITE_OK;
    }
    if (level == SQLITE_LOCK_RESERVED) {
      if (file.reserved) return SQLITE_BUSY;
      file.reserved = o.has_reserved = true;
      o.lock = SQLITE_LOCK_RESERVED;
      return SQLITE_OK;
    }
    // PENDING is kept even when the next check answers BUSY, so no new reader gets in while the
    // old ones finish. A later call finds the level already at PENDING and goes straight to
    // counting readers.
    if (o.lock < SQLITE_LOCK_PENDING) {
      if (file.pending) return SQLITE_BUSY;
      file.pending = true;
      o.lock = SQLITE_LOCK_PENDING;
    }
    // The count includes this connection's own SHARED lock, so 1 means it is alone. With one other
    // reader it is 2, and the caller has to try again.
    if (file.shared > 1) return SQLITE_BUSY;
    file.exclusive = true;
    o.lock = SQLITE_LOCK_EXCLUSIVE;
    return SQLITE_OK;
  }

  static int unlock(sqlite3_file* f, int level) {
    OpenFile& o = of(f);
    File& file = *o.file;
    if (o.lock <= level) return SQLITE_OK;
    if (o.lock == SQLITE_LOCK_EXCLUSIVE) file.exclusive = false;
    if (o.lock >= SQLITE_LOCK_PENDING) file.pending = false;
    if (o.has_reserved) file.reserved = o.has_reserved = false;
    // Every level above NONE includes one SHARED lock, counted once when it was taken. The early
    // return above keeps a second unlock from taking it off again.
    if (level == SQLITE_LOCK_NONE) --file.shared;
    o.lock = level;
    return SQLITE_OK;
  }

  static int check_reserved(sqlite3_file* f, int* out) {
    const File& file = *of(f).file;
    *out = file.reserved || file.pending || file.exclusive;
    return SQLITE_OK;
  }

  static int file_control(sqlite3_file* f, int op, void* arg) {
    OpenFile& o = of(f);
    if (op == SQLITE_FCNTL_PERSIST_WAL) {
      // A negative value asks for the setting and gets it written back; 0 or more changes it.
      // SQLite asks when the last connection closes, to decide whether the -wal stays.
      int* value = static_cast<int*>(arg);
      if (*value < 0) *value = o.persist_wal;
      else o.persist_wal = *value != 0;
      return SQLITE_OK;
    }
    // True once the name is gone or leads to another File, as after remove(), put() or a move; the
    // connection itself still has the old one.
    if (op == SQLITE_FCNTL_HAS_MOVED) {
      if (!o.name) return SQLITE_NOTFOUND;
      const auto it = o.owner->files_.find(std::string_view(o.name));
      *static_cast<int*>(arg) = it == o.owner->files_.end() || it->second != o.file;
      return SQLITE_OK;
    }
    return SQLITE_NOTFOUND;
  }

  static int sector_size(sqlite3_file*) { return 4096; }
  // Promises that overwriting part of a sector leaves the bytes around it intact, so SQLite need
  // not pad its WAL commits to whole sectors.
  static int characteristics(sqlite3_file*) { return SQLITE_IOCAP_POWERSAFE_OVERWRITE; }

  static int shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    OpenFile& o = of(f);
    File& file = *o.file;
    // Counted once per connection, however many regions it maps, and even if the region asked for
    // is not there yet; shm_unmap takes it off once.
    if (!o.shm_mapped) {
      o.shm_mapped = true;
      ++file.mapped_by;
    }
    const auto wanted = static_cast<std::size_t>(region);
    if (wanted >= file.regions.size()) {
      // A null region with SQLITE_OK tells SQLite that it does not exist yet, which is not an
      // error.
      if (!extend) {
        *out = nullptr;
        return SQLITE_OK;
      }
      const auto bytes = static_cast<std::size_t>(size);
      auto& spare = o.owner->spare_regions_;
      // Spare regions carry no size of their own, so they are kept only while the size asked for
      // stays the same.
      if (o.owner->spare_region_bytes_ != bytes) spare.clear();
      o.owner->spare_region_bytes_ = bytes;
      // Regions have no gaps: asking for region 2 of a file with none makes 0, 1 and 2.
      while (file.regions.size() <= wanted) {
        std::unique_ptr<char[]> r;
        if (!spare.empty()) {
          r = std::move(spare.back());
          spare.pop_back();
          // SQLite expects a new region to be all zeros, and a spare one still holds another WAL's
          // index.
          std::memset(r.get(), 0, bytes);
        } else {
          // No exception may pass through SQLite's C code, so running out of memory here becomes a
          // result code.
          r.reset(new (std::nothrow) char[bytes]());
          if (!r) return SQLITE_NOMEM;
        }
        // The vector may grow and move its pointers, but the regions stay where they are, so
        // addresses SQLite already has remain good.
        file.regions.push_back(std::move(r));
      }
    }
    *out = file.regions[wanted].get();
    return SQLITE_OK;
  }

  static int shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    OpenFile& o = of(f);
    File& file = *o.file;
    const bool exclusive = (flags & SQLITE_SHM_EXCLUSIVE) != 0;
    if (flags & SQLITE_SHM_UNLOCK) {
      for (int i = offset; i < offset + n; ++i) {
        const unsigned bit = 1u << i;
        // Slots this connection does not hold are skipped, which lets shm_unmap release the whole
        // range without knowing what is held.
        if (exclusive && (o.shm_exclusive_held & bit)) {
          file.shm_exclusive[i] = false;
          o.shm_exclusive_held &= ~bit;
        } else if (!exclusive && (o.shm_shared_held & bit)) {
          --file.shm_shared[i];
          o.shm_shared_held &= ~bit;
        }
      }
      return SQLITE_OK;
    }
    // Every slot is checked before the loop below takes the first one, so a BUSY leaves nothing
    // half locked.
    for (int i = offset; i < offset + n; ++i) {
      const unsigned bit = 1u << i;
      if (exclusive) {
        if (o.shm_exclusive_held & bit) continue;
        // This connection's own share does not stand in its way: a count of 1 with its bit set
        // leaves 0 others, a count of 2 leaves 1 and is BUSY.
        const int others = file.shm_shared[i] - ((o.shm_shared_held & bit) ? 1 : 0);
        if (file.shm_exclusive[i] || others > 0) return SQLITE_BUSY;
      } else {
        if ((o.shm_shared_held & bit) || (o.shm_exclusive_held & bit)) continue;
        if (file.shm_exclusive[i]) return SQLITE_BUSY;
      }
    }
    for (int i = offset; i < offset + n; ++i) {
      const unsigned bit = 1u << i;
      if (exclusive && !(o.shm_exclusive_held & bit)) {
        file.shm_exclusive[i] = true;
        o.shm_exclusive_held |= bit;
      } else if (!exclusive && !((o.shm_shared_held | o.shm_exclusive_held) & bit)) {
        ++file.shm_shared[i];
        o.shm_shared_held |= bit;
      }
    }
    return SQLITE_OK;
  }

  static void shm_barrier(sqlite3_file*) { std::atomic_thread_fence(std::memory_order_seq_cst); }

  // The last connection to let go takes the shared memory with it, as a reboot would: the next
  // one rebuilds it from the -wal.
  static int shm_unmap(sqlite3_file* f, int) {
    OpenFile& o = of(f);
    if (!o.shm_mapped) return SQLITE_OK;
    File& file = *o.file;
    // Locks go before the mapping does, or the counts in File would keep slots taken for a
    // connection that has left.
    shm_lock(f, 0, SQLITE_SHM_NLOCK, SQLITE_SHM_UNLOCK | SQLITE_SHM_SHARED);
    shm_lock(f, 0, SQLITE_SHM_NLOCK, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
    o.shm_mapped = false;
    if (--file.mapped_by == 0) {
      for (auto& r : file.regions) o.owner->spare_regions_.push_back(std::move(r));
      file.regions.clear();
    }
    return SQLITE_OK;
  }

  // Version 2: shared memory for the WAL; no memory-mapped reads.
  static constexpr sqlite3_io_methods kMethods = {
      2,          &close,          &read,         &write,       &truncate,        &sync,    &file_size, &lock,
      &unlock,    &check_reserved, &file_control, &sector_size, &characteristics, &shm_map, &shm_lock,  &shm_barrier,
      &shm_unmap, nullptr,         nullptr};
};

MemoryStoreFiles::MemoryStoreFiles() {
  static std::uint64_t made = 0;
  // SQLite finds a VFS by name, so each object in the process needs a different one. The name is
  // set before Vfs is made, because Vfs keeps a pointer to its characters.
  vfs_name_ = "gw-memory-" + std::to_string(++made);
  vfs_ = std::make_unique<Vfs>(this, vfs_name_.c_str());
  // The 0 keeps the system's VFS as the default; a connection gets this one only by asking for
  // sqlite_vfs().
  sqlite3_vfs_register(&vfs_->vfs, 0);
}

MemoryStoreFiles::~MemoryStoreFiles() {
  sqlite3_vfs_unregister(&vfs_->vfs);
  files_.clear();  // while the spare room the files give back is still there
}

std::shared_ptr<MemoryStoreFiles::File> MemoryStoreFiles::make_file(std::string_view bytes) {
  auto f = std::make_shared<File>();
  // Set first, because File's destructor uses it without a check.
  f->owner = this;
  if (!spare_bytes_.empty()) {
    f->bytes = std::move(spare_bytes_.back());
    spare_bytes_.pop_back();
  }
  // Replaces whatever the string had and reuses the spare room if the bytes fit in it.
  f->bytes.assign(bytes);
  f->number = next_number_++;
  return f;
}

void MemoryStoreFiles::put(const std::string& path, std::string_view bytes) {
  std::string storage;
  // Puts a new File under the name instead of changing the old one, as a rename over a file does
  // on disk: open connections keep the old bytes, and the identity changes.
  files_[name_of(path, storage)] = make_file(bytes);
}

std::vector<std::string> MemoryStoreFiles::names() const {
  std::vector<std::string> out;
  for (const auto& entry : files_) out.push_back(entry.first);
  return out;
}

void MemoryStoreFiles::clear() { files_.clear(); }

const char* MemoryStoreFiles::sqlite_vfs() const { return vfs_name_.c_str(); }

StoreFiles::Status MemoryStoreFiles::status(const std::string& path) const {
  Status s;
  std::string storage;
  const auto it = files_.find(name_of(path, storage));
  if (it == files_.end()) {
    s.kind = Kind::none;
  } else {
    s.kind = Kind::regular;
    s.identity = {0, it->second->number};
  }
  return s;
}

// Names are whole paths in one map, so a file needs no folder to exist before it.
std::string MemoryStoreFiles::make_folders(const std::string&) { return {}; }

StoreFiles::HoldResult MemoryStoreFiles::hold(const std::string& path, std::unique_ptr<Hold>& out, Identity& held,
                                              std::string& why) {
  std::string storage;
  // A missing name gets a null entry here, filled at once with an empty file, so holding a path
  // also creates it.
  auto& slot = files_[name_of(path, storage)];
  if (!slot) slot = make_file({});
  // When the file is taken, out and held are left as they were.
  if (slot->held) {
    why = "another copy of the game is using it";
    return HoldResult::in_use;
  }
  held = {0, slot->number};
  out = std::make_unique<MemoryHold>(slot);
  return HoldResult::ok;
}

int MemoryStoreFiles::move_without_replacing(const std::string& from, const std::string& to) {
  std::string from_storage, to_storage;
  const auto it = files_.find(name_of(from, from_storage));
  if (it == files_.end()) return ENOENT;
  const std::string& target = name_of(to, to_storage);
  // An existing target is never touched; moving a file onto its own name ends here too.
  if (files_.count(target)) return EEXIST;
  // The File itself goes to the new name, with its number, its locks and any hold on it.
  files_.emplace(target, it->second);
  files_.erase(it);
  return 0;
}

void MemoryStoreFiles::remove(const std::string& path) {
  std::string storage;
  files_.erase(name_of(path, storage));
}

std::string MemoryStoreFiles::read(const std::string& path, std::size_t limit) const {
  std::string storage;
  const auto it = files_.find(name_of(path, storage));
  // A missing file and an empty one both give an empty string; status() tells them apart.
  return it == files_.end() ? std::string() : it->second->bytes.substr(0, limit);
}

std::string MemoryStoreFiles::write_durably(const std::string& path, const std::string& bytes) {
  put(path, bytes);
  return {};
}

}  // namespace gw
