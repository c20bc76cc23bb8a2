// Colour values of the control models: 32-bit BGR &H00BBGGRR, or &H800000nn for system
// colour nn of the classic palette. resolveColor turns either into the 0xRRGGBB a display
// paints with.
#pragma once

#include <cstdint>

namespace platform::controls {

// System colours the controls use.
inline constexpr int32_t kSysMenu = static_cast<int32_t>(0x80000004u);
inline constexpr int32_t kSysWindow = static_cast<int32_t>(0x80000005u);
inline constexpr int32_t kSysWindowText = static_cast<int32_t>(0x80000008u);
inline constexpr int32_t kSysHighlight = static_cast<int32_t>(0x8000000Du);
inline constexpr int32_t kSysHighlightText = static_cast<int32_t>(0x8000000Eu);
inline constexpr int32_t kSysButtonFace = static_cast<int32_t>(0x8000000Fu);

// True for a system colour code (&H800000nn).
bool isSystemColor(int32_t color) noexcept;
// 0xRRGGBB of a BGR value or a system colour. A system colour outside the palette gives black.
uint32_t resolveColor(int32_t color) noexcept;

}  // namespace platform::controls
