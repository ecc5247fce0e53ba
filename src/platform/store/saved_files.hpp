#pragma once
// What the store does after each committed write so that the write outlasts the program.
//
// On the desktop nothing more is needed: SQLite has synced the file before the commit returned.
// In the browser the save folder lives in memory while the page runs and is kept in the
// browser's own storage (IndexedDB); after a commit it is copied there, in the background, and
// the page copies it once more when the tab is hidden or closed.

namespace gw {

void saved_files_committed();

}  // namespace gw
