// Resolution of BGR and system colour values to RGB, by the classic palette.
#include "platform/controls/colors.h"

namespace platform::controls {
namespace {

struct SystemColor {
  int32_t code;
  uint32_t rgb;
};

// Only these six system colours resolve; any other &H800000nn code gives black (0).
constexpr SystemColor kPalette[] = {
    {kSysMenu, 0xD4D0C8},      {kSysWindow, 0xFFFFFF},        {kSysWindowText, 0x000000},
    {kSysHighlight, 0x0A246A}, {kSysHighlightText, 0xFFFFFF}, {kSysButtonFace, 0xD4D0C8},
};

}  // namespace

bool isSystemColor(int32_t color) noexcept {
  // Tests the top byte alone, so any value with 0x80 there counts as a system code.
  return (static_cast<uint32_t>(color) & 0xFF000000u) == 0x80000000u;
}

uint32_t resolveColor(int32_t color) noexcept {
  if (isSystemColor(color)) {
    for (const SystemColor& s : kPalette)
      if (s.code == color) return s.rgb;
    return 0;
  }
  const auto bgr = static_cast<uint32_t>(color);
  // Swaps the red and blue bytes and drops the top byte: &H000000FF, red in BGR, becomes 0xFF0000.
  const uint32_t red = bgr & 0xFF, green = (bgr >> 8) & 0xFF, blue = (bgr >> 16) & 0xFF;
  return (red << 16) | (green << 8) | blue;
}

}  // namespace platform::controls
