#pragma once
// The least Argon2 costs, for vaults made by tests that log on many times. They are stored in the vault like any
// other costs; the programs read them from there.
#include "core/KeyDerivation.h"

namespace testing_support {

inline constexpr KeyDerivation::Costs kQuickKeyCosts{1, 8, 1};

} // namespace testing_support
