#pragma once
// The key scheme: master key digest, session key wrapping, and site value encryption under the published
// session key. AES-128-CBC and SHA-1 through OpenSSL's EVP interfaces.
#include <cstddef>
#include <cstdint>
#include <string>

// Shared by every encryption of the suite; stored vaults can only be read with this value.
inline constexpr std::uint8_t kFixedIv[16] = {'K', 't', '3', 'm', 'W', 'q', '7', 'Z',
                                              'p', 'L', 'x', '2', 'R', 'n', '5', 'Y'};

namespace KeyCipher {

inline constexpr std::size_t kDigestLength = 20;
inline constexpr std::size_t kSessionKeyLength = 16;

// SHA-1 over the first n bytes of the key's UTF-16LE text, n being its number of characters.
[[nodiscard]] bool DigestMasterKey(const std::u16string& text, std::uint8_t* digest /*20*/, std::size_t& length);

// AES-128-CBC without padding, keyed by the first 16 bytes of the key's UTF-16LE text (zero bytes complete a
// key of fewer than 8 characters). Input lengths must be multiples of 16; `capacity` is the output's size.
[[nodiscard]] bool WrapSessionKey(const std::u16string& text, const std::uint8_t* key, std::size_t keyLength,
                                  std::uint8_t* wrapped, std::size_t capacity, std::size_t& length);
[[nodiscard]] bool UnwrapSessionKey(const std::u16string& text, const std::uint8_t* wrapped, std::size_t wrappedLength,
                                    std::uint8_t* key, std::size_t capacity, std::size_t& length);

// A fresh session key from the system's CSPRNG.
[[nodiscard]] bool NewSessionKey(std::uint8_t* key /*16*/);

// AES-128-CBC with PKCS#7 padding under the session key published in the session block. Fails at once, output
// untouched, when nobody is logged on or the output would not fit in `capacity`.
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
