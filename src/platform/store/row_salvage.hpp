#pragma once
// Reads (text key, integer value) rows straight from the pages of an SQLite file that SQLite
// itself no longer reads to the end (a flipped bit in a page header, a broken index page): the
// leaf pages of every table are walked cell by cell, and a cell that does not decode as such
// a row is skipped, so a damaged file gives up only its damaged rows. Committed frames of the
// file's -wal, if there is one, are read after the main file and win over it.
//
// Only the file format is trusted, never the bytes: every offset and length is checked
// against the page it lies in.

#include <map>
#include <string>
#include <string_view>

namespace gw {

// Every row found in the bytes of a file and of its -wal (empty when it has none), by key;
// empty when the file is not an SQLite file at all. Values outside int's range are left out.
std::map<std::string, int> salvage_rows(std::string_view file, std::string_view wal);

}  // namespace gw
