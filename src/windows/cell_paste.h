// The text a Paste hands to the cell editor: while it is set the editor takes it as the user's
// confirmed entry instead of opening (cell_clipboard.cpp sets it, edit_cell.cpp reads it).
#pragma once

#include <optional>
#include <string>

namespace tessaly {

std::optional<std::string>& pastedCellText();

}  // namespace tessaly
