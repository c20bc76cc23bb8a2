// The Qt clipboard.
#include "platform/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/qt/pictures.h"

namespace platform::qt {

// Empties the system clipboard of every format.
void QtClipboard::Clear() {
  QGuiApplication::clipboard()->clear();
}

void QtClipboard::SetText(std::string_view text) {
  // The view's length is passed explicitly, since a string_view need not end in a terminating
  // zero.
  QGuiApplication::clipboard()->setText(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string QtClipboard::GetText() const {
  // toStdString gives UTF-8.
  return QGuiApplication::clipboard()->text().toStdString();
}

void QtClipboard::SetData(Picture picture) {
  const QImage image = toImage(picture);
  // A picture that converts to a null image leaves the clipboard unchanged.
  if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
}

Picture QtClipboard::GetData() const {
  return fromImage(QGuiApplication::clipboard()->image(), "clipboard");
}

}  // namespace platform::qt
