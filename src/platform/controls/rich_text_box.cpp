// Rich-text box: loading pages and the RTF reader that gives their plain text.
#include "platform/controls/rich_text_box.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/automation/error.h"
#include "platform/text.h"

namespace platform::controls {
namespace {

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string rtfPlainText(std::string_view rtf) {
  std::string out;
  // Per open group: whether its text is skipped. A group inherits its parent's state.
  std::vector<bool> skipping{false};
  bool groupStart = false;  // just after "{": the group's first word may name a destination
  size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      skipping.push_back(skipping.back());
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      if (skipping.size() > 1) skipping.pop_back();
      groupStart = false;
      ++i;
      continue;
    }
    const bool atGroupStart = groupStart;
    groupStart = false;
    if (c == '\r' || c == '\n') {  // line breaks in the file are not text
      ++i;
      continue;
    }
    if (c != '\\') {
      if (!skipping.back()) out += c;
      ++i;
      continue;
    }
    // A control symbol or word.
    if (i + 1 >= rtf.size()) break;
    const char next = rtf[i + 1];
    if (!isLetter(next)) {
      i += 2;
      if (next == '*' && atGroupStart) {
        skipping.back() = true;  // an optional destination: skipped whole
      } else if (next == '\'') {
        const int hi = i < rtf.size() ? hexValue(rtf[i]) : -1;
        const int lo = i + 1 < rtf.size() ? hexValue(rtf[i + 1]) : -1;
        if (hi >= 0 && lo >= 0) {
          if (!skipping.back()) out += ansiToUtf8(static_cast<unsigned char>(hi * 16 + lo));
          i += 2;
        }
      } else if (next == '\\' || next == '{' || next == '}') {
        if (!skipping.back()) out += next;
      } else if (next == '\r' || next == '\n') {
        if (!skipping.back()) out += "\r\n";  // "\" before a line break is \par
      }
      continue;
    }
    size_t end = i + 1;
    while (end < rtf.size() && isLetter(rtf[end])) ++end;
    const std::string_view word = rtf.substr(i + 1, end - i - 1);
    if (end < rtf.size() && rtf[end] == '-') ++end;
    while (end < rtf.size() && isDigit(rtf[end])) ++end;
    if (end < rtf.size() && rtf[end] == ' ') ++end;  // the delimiting blank belongs to the word
    i = end;
    if (atGroupStart && (word == "fonttbl" || word == "colortbl")) {
      skipping.back() = true;
    } else if (skipping.back()) {
      continue;
    } else if (word == "par" || word == "line") {
      out += "\r\n";
    } else if (word == "tab") {
      out += '\t';
    }
  }
  return out;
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
