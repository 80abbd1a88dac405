#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The PC's code page 437 as the Unicode characters its glyphs show, all 256 of them: the
// control range shows its pictures (1 is a smiling face), 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The code page byte whose glyph is this character, for keys typed on a UTF-8 terminal;
// nothing when code page 437 has no such glyph. Only printable glyphs map back: a typed
// control character is a key of its own, not a picture.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);

// Text for a Linux terminal or log: bytes below 128 stay as they are (line ends act), the
// upper half becomes the UTF-8 of its glyph.
std::string Cp437ToUtf8(std::string_view text);
// Text another program sent, for a terminal: every byte as the UTF-8 of its glyph, the control
// range and DEL as their pictures, so that nothing in it acts on the terminal.
std::string Cp437GlyphsToUtf8(std::string_view text);

// One character as UTF-8.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace host
