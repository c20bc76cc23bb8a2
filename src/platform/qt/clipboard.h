// The clipboard over the system's QClipboard: text as UTF-8, pictures as images.
#pragma once

#include "platform/os/clipboard.h"

namespace platform::qt {

class QtClipboard : public os::Clipboard {
 public:
  void Clear() override;
  void SetText(std::string_view text) override;
  std::string GetText() const override;
  void SetData(Picture picture) override;
  Picture GetData() const override;
};

}  // namespace platform::qt
