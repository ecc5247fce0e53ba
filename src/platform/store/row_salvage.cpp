#include "platform/store/row_salvage.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace gw {
namespace {

constexpr std::uint8_t kTableLeaf = 0x0d;
constexpr std::size_t kFileHeader = 100;  // page 1 starts with the file header
constexpr std::size_t kWalHeader = 32;
constexpr std::size_t kFrameHeader = 24;

std::uint32_t be(const std::uint8_t* p, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// A page as [begin, end): `usable` bytes of it hold cells (the rest is reserved).
struct Page {
  const std::uint8_t* data;
  std::size_t usable;
  std::size_t header;  // where the page header starts: 100 on page 1, else 0
};

// SQLite's varint: 1-9 bytes, big-endian 7 bits a byte, the ninth byte whole.
std::optional<std::uint64_t> varint(const Page& page, std::size_t& at) {
  std::uint64_t v = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= page.usable) return std::nullopt;
    const std::uint8_t b = page.data[at++];
    if (i == 8) return (v << 8) | b;
    v = (v << 7) | (b & 0x7f);
    if (!(b & 0x80)) return v;
  }
  return std::nullopt;
}

std::optional<std::int64_t> integer_of(std::uint64_t serial_type, const std::uint8_t* p) {
  static constexpr int kBytes[] = {0, 1, 2, 3, 4, 6, 8};
  if (serial_type == 8) return 0;
  if (serial_type == 9) return 1;
  if (serial_type < 1 || serial_type > 6) return std::nullopt;
  const int n = kBytes[serial_type];
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  if (n < 8 && (p[0] & 0x80)) v |= ~std::uint64_t{0} << (8 * n);  // sign-extend (8 bytes already are)
  return static_cast<std::int64_t>(v);
}

std::size_t integer_size(std::uint64_t serial_type) {
  static constexpr std::size_t kBytes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
  return serial_type < 10 ? kBytes[serial_type] : 0;
}

// One cell of a table leaf: a row whose first column is text and second an integer.
void read_cell(const Page& page, std::size_t at, std::map<std::string, int>& rows) {
  const auto payload = varint(page, at);
  if (!payload || !varint(page, at)) return;  // the rowid is not needed
  // Rows too big for the page spill to overflow pages; a progress key never does.
  if (*payload > page.usable - at) return;
  const std::size_t end = at + static_cast<std::size_t>(*payload);
  const std::size_t record = at;
  const auto header_size = varint(page, at);
  if (!header_size || *header_size > end - record) return;
  const std::size_t header_end = record + static_cast<std::size_t>(*header_size);
  const auto key_type = varint(page, at);
  if (!key_type || at > header_end) return;
  const auto value_type = varint(page, at);
  if (!value_type || at > header_end) return;
  if (*key_type < 13 || *key_type % 2 == 0) return;  // not text
  const std::uint64_t key_size = (*key_type - 13) / 2;
  if (!(*value_type >= 1 && *value_type <= 6) && *value_type != 8 && *value_type != 9) return;
  if (key_size > end - header_end || integer_size(*value_type) > end - header_end - key_size) return;
  const std::uint8_t* key = page.data + header_end;
  const auto value = integer_of(*value_type, key + key_size);
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) return;
  rows[std::string(reinterpret_cast<const char*>(key), static_cast<std::size_t>(key_size))] = static_cast<int>(*value);
}

void read_page(const Page& page, std::map<std::string, int>& rows) {
  const std::size_t h = page.header;
  if (h + 8 > page.usable || page.data[h] != kTableLeaf) return;
  const std::size_t pointers = h + 8;
  // A cell count too big for the page is a damaged count: the pointers that fit are tried,
  // and those that point at no cell decode as none.
  const std::size_t cells = std::min<std::size_t>(be(page.data + h + 3, 2), (page.usable - pointers) / 2);
  for (std::size_t i = 0; i < cells; ++i) {
    const std::size_t at = be(page.data + pointers + 2 * i, 2);
    if (at >= pointers && at < page.usable) read_cell(page, at, rows);
  }
}

bool valid_page_size(std::size_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

}  // namespace

std::map<std::string, int> salvage_rows(std::string_view file, std::string_view wal_file) {
  std::map<std::string, int> rows;
  const auto* db = reinterpret_cast<const std::uint8_t*>(file.data());
  const std::size_t db_size = file.size();
  static constexpr char kMagic[] = "SQLite format 3";
  if (db_size < kFileHeader || !std::equal(kMagic, kMagic + sizeof kMagic, db)) return rows;
  std::size_t page_size = be(db + 16, 2);
  if (page_size == 1) page_size = 65536;
  if (!valid_page_size(page_size)) return rows;
  const std::size_t reserved = db[20];
  if (reserved >= page_size / 2) return rows;
  const std::size_t usable = page_size - reserved;

  for (std::size_t offset = 0; offset + page_size <= db_size; offset += page_size)
    read_page({db + offset, usable, offset == 0 ? kFileHeader : 0}, rows);

  // The -wal: frames after the last commit frame were never committed and are left out.
  const auto* wal = reinterpret_cast<const std::uint8_t*>(wal_file.data());
  const std::size_t wal_size = wal_file.size();
  if (wal_size < kWalHeader) return rows;
  const std::uint32_t magic = be(wal, 4);
  if ((magic & 0xfffffffe) != 0x377f0682 || be(wal + 8, 4) != page_size) return rows;
  const std::uint8_t* salts = wal + 16;
  std::size_t committed_end = kWalHeader;
  for (std::size_t at = kWalHeader; at + kFrameHeader + page_size <= wal_size; at += kFrameHeader + page_size) {
    if (!std::equal(salts, salts + 8, wal + at + 8)) break;  // an older round of the -wal
    if (be(wal + at + 4, 4) != 0) committed_end = at + kFrameHeader + page_size;
  }
  for (std::size_t at = kWalHeader; at < committed_end; at += kFrameHeader + page_size) {
    const std::uint32_t number = be(wal + at, 4);
    read_page({wal + at + kFrameHeader, usable, number == 1 ? kFileHeader : 0}, rows);
  }
  return rows;
}

}  // namespace gw
