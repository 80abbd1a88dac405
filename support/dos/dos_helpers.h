#pragma once

#include <cstdint>
#include <string>

namespace dos_helpers {

// INT 21h 1Ah then 4Eh: the value DOS leaves in AX (2 or 18 when nothing matches).
void DosFindFirst(const std::string& name_with_nul, std::uint8_t attribute_mask,
                  std::string& work_buffer, int& result);

// -1 when DOS is 3 or later and file sharing answers as installed, else 0.
void ShareInstalled(int& result);
void SetShareRetry(int retries, int delay);

// Foreground 16-31 blinks; a background of 8 or more sets the blink bit too.
int TextAttribute(int foreground, int background);
void TextAttributeTo(int foreground, int background, int& attribute);

// Routines the door never runs, kept for the text utility.
void DayOfWeek(int& day);  // 1 Sunday .. 7 Saturday
void AndBytes(std::string& text, const std::string& value);
void OrBytes(std::string& text, const std::string& value);
void XorBytes(std::string& text, const std::string& value);
void KeyScramble(std::string& text, const std::string& key);
void ReverseText(std::string& text);
int DesqviewVersion();
int DesqviewQuery(int& high, int& low);
// Forgets the cached multitasker version, as at program start; every power-on after a version
// was cached runs it.
void ResetDesqviewCache();

}  // namespace dos_helpers
