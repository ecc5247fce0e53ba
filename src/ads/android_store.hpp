#pragma once
// The store the build is published in: where "more games" and "rate us" lead.

#include <cstdint>

enum class AndroidStore : std::int32_t { Google = 0, Amazon = 1 };
