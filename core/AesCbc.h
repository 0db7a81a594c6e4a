#pragma once
// AES-128-CBC over a whole input with the suite's fixed initialisation vector, shared by the master key wrap
// and the session key cipher.
#include <cstddef>
#include <cstdint>

namespace AesCbc {

inline constexpr std::size_t kKeyLength = 16;
inline constexpr std::size_t kBlockLength = 16;

// Shared by every encryption of the suite; stored vaults can only be read with this value.
inline constexpr std::uint8_t kFixedIv[kBlockLength] = {'K', 't', '3', 'm', 'W', 'q', '7', 'Z',
                                                        'p', 'L', 'x', '2', 'R', 'n', '5', 'Y'};

enum class Direction { Encrypt, Decrypt };
enum class Padding { None, Pkcs7 };

// Runs the cipher in a wiped scratch buffer and copies the result out only when it succeeded and fits in
// `capacity`; otherwise `out` and `outLength` are left as they were.
[[nodiscard]] bool Run(Direction direction, Padding padding, const std::uint8_t* key /*16*/, const std::uint8_t* in,
                       std::size_t inLength, std::uint8_t* out, std::size_t capacity, std::size_t& outLength);

} // namespace AesCbc
