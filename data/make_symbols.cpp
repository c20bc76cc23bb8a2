// tessaly_symbol_bitmaps <output folder>: writes the custom-symbol pictograms (ambu1-32.bmp ...
// Pin6-32.bmp) as 32 x 32 BMP files, MapInfo's CUSTSYMB folder of the sample data.
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/symbol_art/custom_symbols.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tessaly_symbol_bitmaps <output folder>\n";
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const std::string& name : platform::symbol_art::customSymbolNames()) {
    const std::string file = (folder / name).string();
    if (!platform::symbol_art::drawCustomSymbol(name).save(QString::fromStdString(file), "BMP")) {
      std::cerr << file << ": cannot write\n";
      return 1;
    }
  }
  return 0;
}
