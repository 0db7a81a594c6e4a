#pragma once
// The address a shortcut carries: the site's URL, "?" and a 16-bit checksum of the entry name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// CRC-16 with polynomial 0x8005, initial value 0, no reflection, no final XOR (check value 0xFEE8).
std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t length);

// Over the name's UTF-16 code units, low byte first, no terminator.
std::uint16_t NameChecksum(std::u16string_view name);

// The URL unchanged, then "?" and the checksum in decimal, even when the URL has a query part of its own.
std::u16string MakeShortcutUrl(std::u16string_view url, std::u16string_view name);
