#pragma once
// Site values under the session key published in the session block: AES-128-CBC with PKCS#7 padding.
#include <cstddef>
#include <cstdint>

namespace KeyCipher {

// Fail at once, output untouched, when nobody is logged on or the output would not fit in `capacity`.
[[nodiscard]] bool EncryptWithSessionKey(const std::uint8_t* plain, std::size_t length, std::uint8_t* cipher,
                                         std::size_t capacity, std::size_t& outLength);
// As EncryptWithSessionKey, under a session key the caller read from the block once for a batch of values.
[[nodiscard]] bool EncryptWithKey(const std::uint8_t* key /*16*/, const std::uint8_t* plain, std::size_t length,
                                  std::uint8_t* cipher, std::size_t capacity, std::size_t& outLength);
[[nodiscard]] bool DecryptWithSessionKey(const std::uint8_t* cipher, std::size_t length, std::uint8_t* plain,
                                         std::size_t capacity, std::size_t& outLength);
// As DecryptWithSessionKey, under a session key the caller read from the block once for many values.
[[nodiscard]] bool DecryptWithKey(const std::uint8_t* key /*16*/, const std::uint8_t* cipher, std::size_t length,
                                  std::uint8_t* plain, std::size_t capacity, std::size_t& outLength);

} // namespace KeyCipher
