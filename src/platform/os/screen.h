// Screen: the screen size in twips (the window manager's pixels at 15 twips each) and the
// fixed twips per pixel, whatever the real screen reports.
#pragma once

#include <cstdint>

#include "platform/os/window_manager.h"

namespace platform::os {

class Screen {
 public:
  static int32_t Width() { return windowManager().screenWidth() * kTwipsPerPixel; }
  static int32_t Height() { return windowManager().screenHeight() * kTwipsPerPixel; }
  static int32_t TwipsPerPixelX() { return kTwipsPerPixel; }
  static int32_t TwipsPerPixelY() { return kTwipsPerPixel; }
};

}  // namespace platform::os
