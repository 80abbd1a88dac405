#pragma once

#include <cstdint>

namespace machine {

// The speaker hangs off timer channel 2 and port 61h. We cannot make a tone on a terminal, so
// each time the speaker is switched on with a programmed divisor the host sounds one bell.
using BellSink = void (*)(std::uint16_t divisor);
void SetBellSink(BellSink sink);

// Number of times the speaker was switched on since PowerOn (tests read it).
unsigned SpeakerBeeps();

void InstallSpeaker();

}  // namespace machine
