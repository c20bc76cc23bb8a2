// Screenshots of the Qt display: a form's window as it looks now, or every shown window (forms
// and the record windows of host applications) at its screen place, back to front as the window
// manager stacks them, on one picture cropped to them all. Rendering goes through
// QWidget::grab(), so it works without a screen (QT_QPA_PLATFORM=offscreen).
#pragma once

#include <QImage>
#include <filesystem>

#include "platform/controls/form.h"

namespace platform::qt {

// A null image when the form has no Qt window.
QImage grabForm(const controls::Form& form);
// A null image when no window is shown.
QImage grabShownForms();
// Writes the picture as a PNG file; false when there is nothing to write or the file cannot be
// written.
bool saveScreenshot(const controls::Form& form, const std::filesystem::path& png);
bool saveScreenshot(const std::filesystem::path& png);

}  // namespace platform::qt
