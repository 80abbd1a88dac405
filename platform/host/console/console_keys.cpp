#include "platform/host/console/console_keys.h"

#include <ncursesw/curses.h>

#include <array>

namespace host {

namespace {

constexpr std::uint16_t Extended(std::uint8_t scan) {
  return static_cast<std::uint16_t>(scan << 8);
}
constexpr std::uint16_t Key(std::uint8_t scan, std::uint8_t character) {
  return static_cast<std::uint16_t>(scan << 8 | character);
}

// Scan codes of the US keyboard for the printable ASCII characters, from 32 (space) to 126.
// clang-format off
constexpr std::array<std::uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29};       // x y z { | } ~
// clang-format on

constexpr std::uint8_t kAltDigitScan[10] = {0x81, 0x78, 0x79, 0x7A, 0x7B,
                                            0x7C, 0x7D, 0x7E, 0x7F, 0x80};  // Alt-0 .. Alt-9

}  // namespace

std::uint16_t PcKeyOfCharacter(std::uint8_t c) {
  switch (c) {
    case 0:
      return Extended(0x03);  // Ctrl-@
    case 8:
    case 127:
      return Key(0x0E, 8);
    case 9:
      return Key(0x0F, 9);
    case 13:
      return Key(0x1C, 13);
    case 27:
      return Key(0x01, 27);
    case 28:
      return Key(0x2B, 28);
    case 29:
      return Key(0x1B, 29);
    case 30:
      return Key(0x07, 30);
    case 31:
      return Key(0x0C, 31);
    default:
      break;
  }
  if (c < 27) return Key(kPrintableScan['a' - 32 + c - 1], c);  // Ctrl-A .. Ctrl-Z
  if (c < 127) return Key(kPrintableScan[c - 32], c);
  return Key(0, c);
}

std::optional<std::uint16_t> PcAltKey(char32_t c) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') return Extended(kPrintableScan[c - 32]);
  if (c >= '0' && c <= '9') return Extended(kAltDigitScan[c - '0']);
  if (c == '-') return Extended(0x82);
  if (c == '=') return Extended(0x83);
  return std::nullopt;
}

std::optional<std::uint16_t> PcKeyOfTerminalKey(int code) {
  // F1-F10 are 59-68; F11 and F12 sit apart. The terminal reports shifted F1-F10 as F13-F22
  // and Ctrl with them as F25-F34, which a PC has as their own scan codes.
  if (code >= KEY_F(1) && code <= KEY_F(10))
    return Extended(static_cast<std::uint8_t>(59 + code - KEY_F(1)));
  if (code == KEY_F(11)) return Extended(0x85);
  if (code == KEY_F(12)) return Extended(0x86);
  if (code >= KEY_F(13) && code <= KEY_F(22))
    return Extended(static_cast<std::uint8_t>(0x54 + code - KEY_F(13)));
  if (code >= KEY_F(25) && code <= KEY_F(34))
    return Extended(static_cast<std::uint8_t>(0x5E + code - KEY_F(25)));
  switch (code) {
    case KEY_UP:
      return Extended(72);
    case KEY_DOWN:
      return Extended(80);
    case KEY_LEFT:
      return Extended(75);
    case KEY_RIGHT:
      return Extended(77);
    case KEY_HOME:
    case KEY_A1:
      return Extended(71);
    case KEY_END:
    case KEY_C1:
      return Extended(79);
    case KEY_PPAGE:
    case KEY_A3:
      return Extended(73);
    case KEY_NPAGE:
    case KEY_C3:
      return Extended(81);
    case KEY_B2:
      return Extended(76);
    case KEY_IC:
      return Extended(82);
    case KEY_DC:
      return Extended(83);
    case KEY_BTAB:
      return Extended(0x0F);
    case KEY_BACKSPACE:
      return Key(0x0E, 8);
    case KEY_ENTER:
      return Key(0x1C, 13);
    default:
      return std::nullopt;
  }
}

}  // namespace host
