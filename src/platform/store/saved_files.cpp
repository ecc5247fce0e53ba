#include "platform/store/saved_files.hpp"

namespace gw {

// SQLite's WAL with synchronous=FULL has already made the commit durable.
void saved_files_committed() {}

}  // namespace gw
