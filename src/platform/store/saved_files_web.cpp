/*
 * Passes each commit notice straight on to a JavaScript function.
 */
#include "platform/store/saved_files.hpp"

extern "C" void gw_sync_saved_files();  // web/library.js

namespace gw {

void saved_files_committed() { gw_sync_saved_files(); }

}  // namespace gw
