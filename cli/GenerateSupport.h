#pragma once
// Generating a password or passphrase for a command (generate, add --generate).
#include <string>

#include "core/PasswordGenerator.h"

namespace cli {

// A passphrase with `words`, else a password; its strength in bits. false after saying why.
bool GenerateSecret(bool words, const PasswordOptions& password, const PassphraseOptions& passphrase,
                    std::string& secret, double& bits);

} // namespace cli
