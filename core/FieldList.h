#pragma once
// A site's login form values: items read in triples (field type, field name, value). Serialised as each item's
// byte length (two bytes, low first) followed by its UTF-8 bytes, with no header, count or trailer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using FieldList = std::vector<std::u16string>;

// Readers copy an item into 260 bytes with a terminating zero.
inline constexpr std::size_t kMaxFieldItemBytes = 259;

// Every item in order; an empty item is written with length 0 so that the items after it survive. false, with
// nothing written, for an empty list, an item longer than kMaxFieldItemBytes, or a list that needs more than
// `capacity` bytes.
[[nodiscard]] bool EncodeFieldList(const FieldList& list, std::uint8_t* buffer, std::size_t capacity,
                                   std::size_t& length);

// Each item is taken up to its first zero byte. nullopt when a length field or an item is cut off by the end of
// the input or an item is longer than kMaxFieldItemBytes; never reads past `length`.
std::optional<FieldList> DecodeFieldList(const std::uint8_t* bytes, std::size_t length);

// The items hold user names and passwords.
void WipeFieldList(FieldList& list);
