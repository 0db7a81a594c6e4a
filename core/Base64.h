#pragma once
// The vault's Base64 (RFC 4648 alphabet, "=" padding, no line breaks) with its exact decoding rules: groups of
// four while four remain, a shorter tail ignored, "=" counted per group and ending the decoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string Base64Encode(const std::uint8_t* bytes, std::size_t length);

// Characters outside the alphabet count as value 0. false, output untouched beyond `capacity`, when the
// decoded bytes would not fit.
[[nodiscard]] bool Base64Decode(std::string_view text, std::uint8_t* bytes, std::size_t capacity, std::size_t& length);
