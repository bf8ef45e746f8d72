#pragma once

#include "base/bytes.hpp"
#include "base/result.hpp"

namespace tarnwick {

// Protection bound to the current user without asking them anything: only a holder of the
// user's protection key opens a blob. The names are those of the Windows service whose place
// this takes. A blob is a version byte, then a key blob of the data under the protection key
// (a fresh nonce every time).
Result<Bytes> dpapi_protect(const Bytes& data);
Result<Bytes> dpapi_unprotect(const Bytes& blob);

}  // namespace tarnwick
