#include "platform/store/store_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace gw {
namespace {

// A file descriptor that closes itself.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// The lock is the descriptor's: closing it (after SQLite has closed the file, since closing
// any descriptor of a file drops the process's POSIX locks on it, SQLite's included) lets go.
class DiskHold : public StoreFiles::Hold {
public:
  Descriptor owner;
};

class DiskStoreFiles : public StoreFiles {
public:
  const char* sqlite_vfs() const override { return nullptr; }

  Status status(const std::string& path) const override {
    Status s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        s.kind = Kind::none;
      } else {
        s.kind = Kind::unknown;
        s.why = std::strerror(errno);
      }
      return s;
    }
    if (S_ISREG(st.st_mode)) {
      s.kind = Kind::regular;
      s.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
      return s;
    }
    // A FIFO would block the open, a device is no store.
    s.kind = Kind::other;
    s.why = S_ISFIFO(st.st_mode)                         ? "it is a FIFO, not a file"
            : S_ISDIR(st.st_mode)                        ? "it is a directory, not a file"
            : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "it is a device, not a file"
                                                         : "it is not a regular file";
    return s;
  }

  std::string make_folders(const std::string& folder) override {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec && !fs::is_directory(folder)) return ec.message();
    return {};
  }

  // O_NONBLOCK keeps the open from blocking should a FIFO appear between the look and the open.
  HoldResult hold(const std::string& path, std::unique_ptr<Hold>& out, Identity& held, std::string& why) override {
    const Status s = status(path);
    if (s.kind == Kind::other || s.kind == Kind::unknown) {
      why = s.why;
      return HoldResult::unavailable;
    }
    auto h = std::make_unique<DiskHold>();
    int& fd = h->owner.fd;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
      fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      why = std::strerror(errno);
      return HoldResult::unavailable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      why = "it is not a regular file";
      return HoldResult::unavailable;
    }
    // One writer per file, across processes and within this one (each open holds its own
    // lock). A filesystem without locks (some network ones) gains nothing from a refusal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      why = "another copy of the game is using it";
      return HoldResult::in_use;
    }
    held = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    out = std::move(h);
    return HoldResult::ok;
  }

  int move_without_replacing(const std::string& from, const std::string& to) override {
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

  void remove(const std::string& path) override {
    std::error_code ec;
    fs::remove(path, ec);
  }

  std::string read(const std::string& path, std::size_t limit) const override {
    Descriptor in;
    in.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::string out;
    std::vector<char> buf(1 << 16);
    while (out.size() < limit) {
      const ssize_t n = ::read(in.fd, buf.data(), std::min(buf.size(), limit - out.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      out.append(buf.data(), static_cast<std::size_t>(n));
    }
    return out;
  }

  // Through a temporary beside it, synced before it takes the name.
  std::string write_durably(const std::string& path, const std::string& bytes) override {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temporary = path + ".tmp";
    Descriptor out;
    out.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out.fd < 0) return std::strerror(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(out.fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const std::string why = n < 0 ? std::strerror(errno) : "nothing written";
        ::unlink(temporary.c_str());
        return why;
      }
      done += static_cast<std::size_t>(n);
    }
    if (::fsync(out.fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
      const std::string why = std::strerror(errno);
      ::unlink(temporary.c_str());
      return why;
    }
    Descriptor folder;
    folder.fd = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd >= 0) ::fsync(folder.fd);
    return {};
  }
};

}  // namespace

StoreFiles& StoreFiles::disk() {
  static DiskStoreFiles files;
  return files;
}

}  // namespace gw
