#pragma once

namespace host {

// DOS's idle wait: sends the caller's gathered output, shows the screen's changes on the console
// and the attached monitors, sleeps until a console key, a signal, a watched descriptor or
// `seconds` have passed (with a monitor attached, the next whole second of the clock at the
// latest), then takes the monitors' news and reads the keys that came.
void IdleWait(double seconds);

}  // namespace host
