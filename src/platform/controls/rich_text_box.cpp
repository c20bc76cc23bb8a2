// Rich-text box: loading pages and the RTF reader that gives their plain text.
#include "platform/controls/rich_text_box.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/automation/error.h"
#include "platform/controls/rtf.h"
#include "platform/text.h"

namespace platform::controls {
namespace {

// Keeps the text of the page: paragraphs and line breaks become CR LF, tabs stay, and the
// font and colour tables and optional destinations are skipped.
class PlainText : public RtfHandler {
 public:
  std::string out;

  void groupStart() override { skipping_.push_back(skipping_.back()); }
  void groupEnd() override {
    if (skipping_.size() > 1) skipping_.pop_back();
  }
  void optionalDestination() override { skipping_.back() = true; }
  void controlWord(std::string_view word, std::optional<int>, bool atGroupStart) override {
    if (atGroupStart && (word == "fonttbl" || word == "colortbl")) {
      skipping_.back() = true;
    } else if (skipping_.back()) {
      return;
    } else if (word == "par" || word == "line") {
      out += "\r\n";
    } else if (word == "tab") {
      out += '\t';
    }
  }
  void text(std::string_view utf8, char) override {
    if (!skipping_.back()) out += utf8;
  }
  void paragraphBreak() override {
    if (!skipping_.back()) out += "\r\n";
  }

 private:
  std::vector<bool> skipping_{false};  // per open group; a group inherits its parent's state
};

}  // namespace

std::string rtfPlainText(std::string_view rtf) {
  PlainText page;
  readRtf(rtf, page);
  return std::move(page.out);
}

void RichTextBox::setFileName(std::string fileName) {
  std::error_code ec;
  const std::filesystem::path path(fileName);
  if (fileName.empty() || !std::filesystem::is_regular_file(path, ec))
    platform::raise(err::kFileNotFound);
  std::ifstream in(path, std::ios::binary);
  if (!in) platform::raise(err::kFileNotFound);
  std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) platform::raise(err::kFileNotFound);
  text_ = rtfPlainText(rtf);
  fileName_ = std::move(fileName);
  changed("FileName");
}

}  // namespace platform::controls
