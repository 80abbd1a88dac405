/*
 * Checks the helpers that take values out of drop file lines and put them back: text and number
 * extraction, conversion to a field's integer type, and number and text output. Each is a plain
 * function tested through tables or single calls, with no shared state.
 */
#include "kit/drop_files/drop_file_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The two functions differ at a comma outside quotes: ValueText stops there and LineText goes on.
// Both drop outer blanks, trailing zero bytes and whatever follows a closing quote, and accept a
// quote that is never closed.
TEST(ValueText, OneValueALineAndTextFieldsWhole) {
  struct Case {
    std::string line, value, text;
  } cases[] = {
      {"COM1:", "COM1:", "COM1:"},
      {"   JOHN DOE  ", "JOHN DOE", "JOHN DOE"},
      {"1,2,3", "1", "1,2,3"},
      {"Man, Digital ", "Man", "Man, Digital"},
      {"\"SMITH, JOHN\" trailing", "SMITH, JOHN", "SMITH, JOHN"},
      {"\"unclosed, quote", "unclosed, quote", "unclosed, quote"},
      {std::string("ANN\0\0 \0", 7), "ANN", "ANN"},
      {"", "", ""},
      {",", "", ","},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kit::ValueText(c.line), c.value) << c.line;
    EXPECT_EQ(kit::LineText(c.line), c.text) << c.line;
  }
}

// Reading stops at the first character that cannot continue a number, and text with no number
// gives 0. "D" marks an exponent as "E" does, and an "E" without digits is ignored, so "3E" is 3.
TEST(LeadingNumber, NumberAtTheStart) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {" 2400", 2400}, {"-1", -1}, {".5", 0.5},     {"12abc", 12},      {"", 0},
      {"abc", 0},      {"+7", 7},  {"1D+17", 1e17}, {"2.5E2", 250},     {"3E", 3},
      {"- 5", 0},      {"0", 0},   {"0007", 7},     {"115200", 115200},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::LeadingNumber(c.text), c.value) << c.text;
}

TEST(LeadingNumber, LongRunsOfDigitsStayCheap) {
  EXPECT_EQ(kit::LeadingNumber(std::string(1'000'000, '0') + "42"), 42);
  EXPECT_TRUE(std::isinf(kit::LeadingNumber(std::string(1'000'000, '9'))));
  EXPECT_EQ(kit::LeadingNumber("." + std::string(1'000'000, '0') + "1"), 0);
  // The exponent itself has a million digits, so it must not overflow while being read.
  EXPECT_EQ(kit::LeadingNumber("1E" + std::string(1'000'000, '9')), INFINITY);
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Out-of-range values stop at the
// nearest limit and NaN becomes 0; a bare C++ cast of either would be undefined.
TEST(StoreAs, RoundsAndHoldsToTheFieldsRange) {
  EXPECT_EQ(kit::StoreAs<std::int16_t>(32768), 32767);
  EXPECT_EQ(kit::StoreAs<std::int16_t>(-1e9), -32768);
  EXPECT_EQ(kit::StoreAs<std::int16_t>(2.5), 2);
  EXPECT_EQ(kit::StoreAs<std::int16_t>(3.5), 4);
  EXPECT_EQ(kit::StoreAs<std::int32_t>(NAN), 0);
  EXPECT_EQ(kit::StoreAs<std::int32_t>(INFINITY), 2147483647);
}

// A number has a blank or a minus sign in front and a blank behind, with no zero before a decimal
// point. Text gets no blanks.
TEST(PutNumber, TheKitsNumberLine) {
  std::string file;
  kit::PutNumber(file, 2400);
  kit::PutNumber(file, -1);
  kit::PutNumber(file, 0.5);
  kit::PutNumber(file, 123456789);
  kit::PutNumber(file, 100.25);
  kit::PutText(file, "GR");
  EXPECT_EQ(file, " 2400 \r\n-1 \r\n .5 \r\n 123456789 \r\n 100.25 \r\nGR\r\n");
}

// Positions count from 0. A character that is no digit and a position past the end both give 0.
TEST(DigitAt, OneCharactersNumber) {
  EXPECT_EQ(kit::DigitAt("COM2:", 3), 2);
  EXPECT_EQ(kit::DigitAt("COM:", 3), 0);
  EXPECT_EQ(kit::DigitAt("COM", 3), 0);
}

}  // namespace
