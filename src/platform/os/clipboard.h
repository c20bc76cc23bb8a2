// The clipboard: text (cell Copy and Paste) and a picture (the MapX stand-in's "CLIPBOARD"
// destination). One service behind an interface; headless it is an in-process store, and the
// Qt display installs one over the system clipboard.
#pragma once

#include <string>
#include <string_view>

#include "platform/controls/picture.h"

namespace platform::os {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Empties the clipboard (text and picture).
  virtual void Clear() = 0;
  virtual void SetText(std::string_view text) = 0;
  // "" when the clipboard holds no text.
  virtual std::string GetText() const = 0;
  virtual void SetData(Picture picture) = 0;
  // The picture in the default format; empty when there is none.
  virtual Picture GetData() const = 0;
};

// The headless clipboard: a text and a picture held in the process. Setting one format
// leaves the other as it was; Clear drops both.
class MemoryClipboard : public Clipboard {
 public:
  void Clear() override;
  void SetText(std::string_view text) override { text_ = text; }
  std::string GetText() const override { return text_; }
  void SetData(Picture picture) override { picture_ = std::move(picture); }
  Picture GetData() const override { return picture_; }

 private:
  std::string text_;
  Picture picture_;
};

// The clipboard in use: the headless one unless the Qt display installed its own.
Clipboard& clipboard();
void setClipboard(Clipboard* clipboard);  // nullptr restores the headless one
MemoryClipboard& memoryClipboard();

}  // namespace platform::os
