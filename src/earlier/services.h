// What the earlier build, TessalyX, has of its own, as the other program folders call it: its
// information window, the floating window's Paint handler and the version its windows show.
#pragma once

#include <string_view>

namespace platform::controls {
class Form;
}

namespace tessaly {

// The version TessalyX's window captions and its limitations page show.
inline constexpr std::string_view kEarlierVersion = "1.00 Beta (01)";

// TessalyX's information window VQInfo, "Orvane Info": its pages held as text in a text box.
// One default instance, made on first use and kept for the session.
platform::controls::Form& earlierVQInfo();

// The floating window's Form_Paint in TessalyX: while the window is visible, sets its
// AutoRedraw, as the window's Form_MouseUp does.
void floatingFormPaint(platform::controls::Form& form);

}  // namespace tessaly
