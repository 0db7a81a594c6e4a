#pragma once
// AES-256 key wrap (RFC 3394) through OpenSSL's EVP interface: the session key sealed under a derived key. Its
// integrity check makes a wrong wrapping key, or a changed byte, fail the unwrap.
#include <cstddef>
#include <cstdint>

namespace AesKeyWrap {

inline constexpr std::size_t kKeyLength = 32;
inline constexpr std::size_t kOverhead = 8; // the wrapped form is this much longer than the key it holds

// `in` is a multiple of 8 bytes, at least 16. Results are copied out only on success and when they fit in
// `capacity`; otherwise `out` and `outLength` are left as they were.
[[nodiscard]] bool Wrap(const std::uint8_t* key /*32*/, const std::uint8_t* in, std::size_t inLength, std::uint8_t* out,
                        std::size_t capacity, std::size_t& outLength);
[[nodiscard]] bool Unwrap(const std::uint8_t* key /*32*/, const std::uint8_t* in, std::size_t inLength,
                          std::uint8_t* out, std::size_t capacity, std::size_t& outLength);

} // namespace AesKeyWrap
