// The custom-symbol bitmaps of MapInfo's CUSTSYMB folder, drawn here as pictures of our own:
// one 32 x 32 pictogram for each name the default symbol classes use (ambu1-32.bmp ...
// Pin6-32.bmp). The build writes them as BMP files (data/make_symbols.cpp).
#pragma once

#include <QImage>
#include <string>
#include <string_view>
#include <vector>

namespace platform::symbol_art {

inline constexpr int kCustomSymbolSize = 32;

// The file names, as the default classes spell them.
const std::vector<std::string>& customSymbolNames();

// The pictogram of a name of that list (compared without regard to case) on white; a null
// image for any other name.
QImage drawCustomSymbol(std::string_view name);

}  // namespace platform::symbol_art
