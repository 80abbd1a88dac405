#pragma once

namespace kit {

// Redraws the sysop's two status rows in window 2 and leaves window 1 as it was.
void DrawStatusLine();

}  // namespace kit
