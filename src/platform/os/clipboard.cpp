// The clipboard accessor and the headless in-process clipboard.
#include "platform/os/clipboard.h"

namespace platform::os {
namespace {
Clipboard* gClipboard = nullptr;
}

void MemoryClipboard::Clear() {
  text_.clear();
  picture_.reset();
}

MemoryClipboard& memoryClipboard() {
  static MemoryClipboard clipboard;
  return clipboard;
}

Clipboard& clipboard() {
  return gClipboard ? *gClipboard : memoryClipboard();
}
void setClipboard(Clipboard* clipboard) {
  gClipboard = clipboard;
}

}  // namespace platform::os
