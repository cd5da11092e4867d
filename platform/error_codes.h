#pragma once

#include <cerrno>

// The errno values Ky names that a system may lack (Windows' C runtime has no EDQUOT nor
// ESTALE); there they stand for a value no call sets.
namespace ky::platform {

#ifdef EDQUOT
inline constexpr int kQuotaExceeded = EDQUOT;
#else
inline constexpr int kQuotaExceeded = -1001;
#endif
#ifdef ESTALE
inline constexpr int kStaleFile = ESTALE;
#else
inline constexpr int kStaleFile = -1002;
#endif

}  // namespace ky::platform
