#pragma once

namespace ky {

// ky-convert's exit statuses, both ways.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;

}  // namespace ky
