// The RTF reader for the rich-text box's formatted page.
#include "platform/qt/rtf.h"

#include <QTextCursor>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/text.h"

namespace platform::qt {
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

enum class Destination { Text, FontTable, ColorTable, Skipped };

// What a group carries: the destination and the character formatting.
struct State {
  Destination destination = Destination::Text;
  bool bold = false, italic = false, underline = false;
  int halfPoints = 24;
  int color = 0;  // index in the colour table; 0 is the default colour
  int font = 0;
};

class Reader {
 public:
  explicit Reader(QTextDocument& document) : cursor_(&document) {}

  void read(std::string_view rtf) {
    std::vector<State> stack{State{}};
    bool groupStart = false;
    size_t i = 0;
    while (i < rtf.size()) {
      const char c = rtf[i];
      if (c == '{') {
        flush(stack.back());
        stack.push_back(stack.back());
        groupStart = true;
        ++i;
        continue;
      }
      if (c == '}') {
        flush(stack.back());
        if (stack.size() > 1) stack.pop_back();
        groupStart = false;
        ++i;
        continue;
      }
      const bool atGroupStart = groupStart;
      groupStart = false;
      State& s = stack.back();
      if (c == '\r' || c == '\n') {  // line breaks in the file are not text
        ++i;
        continue;
      }
      if (c != '\\') {
        character(s, QChar(static_cast<char16_t>(static_cast<unsigned char>(c))), c);
        ++i;
        continue;
      }
      if (i + 1 >= rtf.size()) break;
      const char next = rtf[i + 1];
      if (!isLetter(next)) {
        i += 2;
        if (next == '*' && atGroupStart) {
          s.destination = Destination::Skipped;
        } else if (next == '\'') {
          const int hi = i < rtf.size() ? hexValue(rtf[i]) : -1;
          const int lo = i + 1 < rtf.size() ? hexValue(rtf[i + 1]) : -1;
          if (hi >= 0 && lo >= 0) {
            const QString ch =
                QString::fromStdString(ansiToUtf8(static_cast<unsigned char>(hi * 16 + lo)));
            for (QChar q : ch) character(s, q, 0);
            i += 2;
          }
        } else if (next == '\\' || next == '{' || next == '}') {
          character(s, QChar(static_cast<char16_t>(next)), next);
        } else if (next == '\r' || next == '\n') {
          if (s.destination == Destination::Text) paragraph(s);
        }
        continue;
      }
      size_t end = i + 1;
      while (end < rtf.size() && isLetter(rtf[end])) ++end;
      const std::string word(rtf.substr(i + 1, end - i - 1));
      const size_t numberAt = end;
      if (end < rtf.size() && rtf[end] == '-') ++end;
      while (end < rtf.size() && isDigit(rtf[end])) ++end;
      const bool hasNumber = end > numberAt;
      const int number =
          hasNumber ? std::atoi(std::string(rtf.substr(numberAt, end - numberAt)).c_str()) : 0;
      if (end < rtf.size() && rtf[end] == ' ') ++end;  // the delimiting blank
      i = end;
      controlWord(s, word, hasNumber, number, atGroupStart);
    }
    flush(stack.back());
  }

 private:
  void controlWord(State& s, const std::string& word, bool hasNumber, int number,
                   bool atGroupStart) {
    if (atGroupStart && word == "fonttbl") {
      s.destination = Destination::FontTable;
      return;
    }
    if (atGroupStart && word == "colortbl") {
      s.destination = Destination::ColorTable;
      return;
    }
    if (s.destination == Destination::Skipped) return;
    if (s.destination == Destination::FontTable) {
      if (word == "f") fontEntry_ = number, fontName_.clear();
      return;
    }
    if (s.destination == Destination::ColorTable) {
      if (word == "red") red_ = number, colorGiven_ = true;
      if (word == "green") green_ = number, colorGiven_ = true;
      if (word == "blue") blue_ = number, colorGiven_ = true;
      return;
    }
    // Formatting changes end the run written so far.
    const auto set = [&](auto& field, auto value) {
      if (field == value) return;
      flush(s);
      field = value;
    };
    if (word == "par") {
      paragraph(s);
    } else if (word == "line") {
      character(s, QChar(QChar::LineSeparator), 0);
    } else if (word == "tab") {
      character(s, QChar('\t'), 0);
    } else if (word == "b") {
      set(s.bold, !hasNumber || number != 0);
    } else if (word == "i") {
      set(s.italic, !hasNumber || number != 0);
    } else if (word == "ul") {
      set(s.underline, !hasNumber || number != 0);
    } else if (word == "ulnone") {
      set(s.underline, false);
    } else if (word == "fs") {
      set(s.halfPoints, hasNumber && number > 0 ? number : 24);
    } else if (word == "cf") {
      set(s.color, number);
    } else if (word == "f") {
      set(s.font, number);
    }
  }

  void character(State& s, QChar c, char raw) {
    switch (s.destination) {
      case Destination::Text:
        run_ += c;
        break;
      case Destination::FontTable:
        if (raw == ';')
          fonts_[fontEntry_] = QString::fromStdString(std::string(trim(fontName_)));
        else
          fontName_ += raw ? raw : '?';
        break;
      case Destination::ColorTable:
        if (raw == ';') {
          // An entry without components is the default colour.
          colors_.push_back(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
          red_ = green_ = blue_ = 0;
          colorGiven_ = false;
        }
        break;
      case Destination::Skipped:
        break;
    }
  }

  void paragraph(State& s) {
    flush(s);
    cursor_.insertBlock();
  }

  void flush(const State& s) {
    if (run_.isEmpty()) return;
    QTextCharFormat format;
    auto font = fonts_.find(s.font);
    if (font != fonts_.end() && !font->second.isEmpty()) format.setFontFamilies({font->second});
    format.setFontPointSize(s.halfPoints / 2.0);
    format.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(s.italic);
    format.setFontUnderline(s.underline);
    if (s.color > 0 && s.color < static_cast<int>(colors_.size()) && colors_[s.color].isValid())
      format.setForeground(colors_[s.color]);
    cursor_.insertText(run_, format);
    run_.clear();
  }

  QTextCursor cursor_;
  QString run_;
  std::map<int, QString> fonts_;
  int fontEntry_ = 0;
  std::string fontName_;
  std::vector<QColor> colors_;  // an invalid colour is the default one
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorGiven_ = false;
};

}  // namespace

void rtfToDocument(std::string_view rtf, QTextDocument& document) {
  document.clear();
  Reader(document).read(rtf);
}

}  // namespace platform::qt
