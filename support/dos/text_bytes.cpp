/*
 * In-place byte operations on strings, plus the packing of two screen colours into one attribute
 * number. The three bitwise routines share a template that combines each byte of the text with the
 * first byte of the value only, while the key routine walks its whole key. Nothing is kept between
 * calls.
 */
#include <algorithm>

#include "platform/machine/text_colours.h"
#include "support/dos/dos_helpers.h"

namespace dos_helpers {

namespace {

template <typename Combine>
void CombineBytes(std::string& text, const std::string& value, Combine combine) {
  if (text.empty() || value.empty()) return;
  const auto with = static_cast<unsigned char>(value[0]);
  for (char& c : text) c = static_cast<char>(combine(static_cast<unsigned char>(c), with));
}

}  // namespace

// Foreground 20 on background 1 becomes 4 on 9, and 4 + 9 * 16 gives 148.
int TextAttribute(int foreground, int background) {
  if (foreground >= machine::kBlinking) {
    foreground -= machine::kBlinking;
    background += 8;
  }
  return foreground + background * 16;
}

void TextAttributeTo(int foreground, int background, int& attribute) {
  attribute = TextAttribute(foreground, background);
}

void AndBytes(std::string& text, const std::string& value) {
  CombineBytes(text, value, [](unsigned a, unsigned b) { return a & b; });
}

void OrBytes(std::string& text, const std::string& value) {
  CombineBytes(text, value, [](unsigned a, unsigned b) { return a | b; });
}

void XorBytes(std::string& text, const std::string& value) {
  CombineBytes(text, value, [](unsigned a, unsigned b) { return a ^ b; });
}

// The key repeats along the text and each byte also has its top bit flipped. XOR undoes itself, so
// a second run with the same key restores the text.
void KeyScramble(std::string& text, const std::string& key) {
  if (text.empty() || key.empty()) return;
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^
                                static_cast<unsigned char>(key[i % key.size()]) ^ 0x80);
}

void ReverseText(std::string& text) { std::reverse(text.begin(), text.end()); }

}  // namespace dos_helpers
