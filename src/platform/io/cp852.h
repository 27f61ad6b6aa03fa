// Code page 852, the code page of the show's texts and keys, against Unicode
// and UTF-8 as today's terminals and windows send characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tahlos {

// Decodes one UTF-8 sequence at text[i], advancing i past the bytes it used;
// invalid bytes decode to a code point no code page byte has.
char32_t NextCodePoint(std::string_view text, size_t& i);

// How many bytes the UTF-8 sequence that lead starts should have: 1 for ASCII
// and for a byte that starts no sequence.
size_t Utf8Length(uint8_t lead);

// The code page 852 byte of a printable character, if the code page has it.
std::optional<uint8_t> Cp852FromCodePoint(char32_t cp);

// The code page 852 bytes of a UTF-8 text input; characters outside the code
// page (and control characters) are left out.
std::vector<uint8_t> Cp852FromUtf8(std::string_view text);

}  // namespace tahlos
