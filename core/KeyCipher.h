#pragma once
// The key scheme: master key digest and session key wrapping. AES-128-CBC and SHA-1 through OpenSSL's EVP
// interfaces. Site values under the published session key: SessionCipher.h.
#include <cstddef>
#include <cstdint>
#include <string>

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

} // namespace KeyCipher
