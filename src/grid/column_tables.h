// What the column procedures of the layer grid share: the growth of the per-column tables for
// wide tables, the layer window's controls and picture holders, and the header cells' sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/controls/picture.h"

namespace platform::controls {
class Control;
}  // namespace platform::controls

namespace tessaly {

// Grows every per-column table (flags, names, widths, tooltips, groups) to at least `slots`
// entries; a table never shrinks below what it holds.
void growColumnTables(size_t slots);

// A control of the layer window in use, by name and array index (438 when it has none).
platform::controls::Control& layerControl(std::string_view name, int32_t index = -1);

// The Picture of a picture holder: an Image or a PictureBox; any other control raises 438.
const platform::Picture& holderPicture(const platform::controls::Control& holder);

// Shows the glyph of a group head's state (CollapseColsPic while expanded, else ExpandColsPic;
// the other one hidden) and places both over the head column, just above the grid. A column
// that heads no group changes nothing.
void showGroupGlyph(int32_t head, bool expanded);

// Characters of a UTF-8 caption: a caption's width counts characters.
inline int32_t captionLength(std::string_view text) {
  int32_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Lengths of the header cells, twips.
inline constexpr int32_t kTwipsPerCaptionChar = 85;
inline constexpr int32_t kHeaderPictureMargin = 50;
inline constexpr int32_t kHeaderRowHeight = 350;
// Back colour of a group head's header cell.
inline constexpr int32_t kGroupHeadColour = 0xFFFFC0;

}  // namespace tessaly
