/*
 * Sets up both screen windows through the window driver; the one error variable gates each step,
 * so a failure's code reaches the caller unchanged.
 */
#include "support/video/door_windows.h"

#include "support/video/window_driver.h"

namespace video {

void DefineDoorWindows(int& error) {
  DefineWindow(kCallerWindow, 0, kCallerTopRow, 1, kCallerBottomRow, kScreenColumns, error);
  if (error == kOk) EnableAnsi(kCallerWindow, error);
  if (error == kOk)
    DefineWindow(kStatusWindow, 0, kStatusTopRow, 1, kStatusBottomRow, kScreenColumns, error);
  if (error == kOk) EnableAnsi(kStatusWindow, error);
}

}  // namespace video
