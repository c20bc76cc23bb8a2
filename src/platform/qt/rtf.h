// The RTF subset of our help pages as a formatted QTextDocument: \rtf1, the font and colour
// tables, \b, \i, \ul (\ulnone), \fs (half-points), \cf, \f, \par, \tab, \line and \'hh
// (Windows-1252). Groups keep their formatting to themselves; "\*" destinations are skipped
// whole, and every other control word is passed over.
#pragma once

#include <QTextDocument>
#include <string_view>

namespace platform::qt {

void rtfToDocument(std::string_view rtf, QTextDocument& document);

}  // namespace platform::qt
