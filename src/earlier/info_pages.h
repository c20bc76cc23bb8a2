// The pages of TessalyX's information window, held as text: one text a page, lines separated
// by CR LF, ready to replace the whole content of the window's text box.
#pragma once

#include <string>

namespace tessaly::info_pages {

std::string opening();      // Form_Load
std::string accept();       // OK
std::string cancel();       // Cancel
std::string redraw();       // RedrawNOW
std::string immediate();    // MapImmediate
std::string docking();      // Check1
std::string cell();         // cell
std::string keepOnTop();    // Label2
std::string statusBar();    // Label3
std::string mapxUsage();    // MapXInfo
std::string limitations();  // Limits
std::string environment();  // OpEnv

}  // namespace tessaly::info_pages
