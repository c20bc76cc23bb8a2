// The RTF reader for the rich-text box's formatted page.
#include "platform/qt/rtf.h"

#include <QTextCursor>
#include <map>
#include <string>
#include <vector>

#include "platform/controls/rtf.h"
#include "platform/text.h"

namespace platform::qt {
namespace {

// The groupStart callback copies the state, so a destination set on a group also holds for every
// group nested in it. Skipped comes only from optionalDestination, for "\*" groups.
enum class Destination { Text, FontTable, ColorTable, Skipped };

// What a group carries: the destination and the character formatting.
struct State {
  Destination destination = Destination::Text;
  bool bold = false, italic = false, underline = false;
  // Sizes are in half-points, as \fs gives them: 24 is 12 points, and flush divides by two.
  int halfPoints = 24;
  int color = 0;  // index in the colour table; 0 is the default colour
  int font = 0;
};

// Characters pile up in run_ under the current state. flush writes the run with that state's
// formatting. That happens before a group opens or closes, before a paragraph, when a formatting
// value really changes, and once at the end of read.
class Reader : public platform::controls::RtfHandler {
 public:
  explicit Reader(QTextDocument& document) : cursor_(&document) {}

  void read(std::string_view rtf) {
    platform::controls::readRtf(rtf, *this);
    // Writes the text left after the last group or control word.
    flush(stack_.back());
  }

  void groupStart() override {
    // The run so far belongs to the enclosing group, so it is written before the copy can change
    // destination or formatting.
    flush(stack_.back());
    stack_.push_back(stack_.back());
  }
  void groupEnd() override {
    flush(stack_.back());
    // The bottom state is never popped, so a stray closing brace cannot leave stack_.back()
    // dangling.
    if (stack_.size() > 1) stack_.pop_back();
  }
  void optionalDestination() override { stack_.back().destination = Destination::Skipped; }
  void controlWord(std::string_view word, std::optional<int> number,
                   bool atGroupStart) override {
    // A control word without a number reaches the private overload as number 0 with hasNumber
    // false.
    controlWord(stack_.back(), std::string(word), number.has_value(), number.value_or(0),
                atGroupStart);
  }
  void text(std::string_view utf8, char raw) override {
    // Each UTF-16 unit of the decoded text goes through character with the same raw byte. The
    // table destinations read only that raw byte.
    for (QChar q : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())))
      character(stack_.back(), q, raw);
  }
  void paragraphBreak() override {
    if (stack_.back().destination == Destination::Text) paragraph(stack_.back());
  }

 private:
  void controlWord(State& s, const std::string& word, bool hasNumber, int number,
                   bool atGroupStart) {
    // fonttbl and colortbl count only as a group's first word. The destination then lasts through
    // that group and its nested entry groups.
    if (atGroupStart && word == "fonttbl") {
      s.destination = Destination::FontTable;
      return;
    }
    if (atGroupStart && word == "colortbl") {
      s.destination = Destination::ColorTable;
      return;
    }
    // Inside a skipped group every control word is ignored, formatting included.
    if (s.destination == Destination::Skipped) return;
    if (s.destination == Destination::FontTable) {
      // \fN opens a font entry whose name gathers from raw characters until its ';'.
      if (word == "f") fontEntry_ = number, fontName_.clear();
      return;
    }
    if (s.destination == Destination::ColorTable) {
      // colorGiven_ tells an explicit \red0\green0\blue0 (black) from a bare ';' entry.
      if (word == "red") red_ = number, colorGiven_ = true;
      if (word == "green") green_ = number, colorGiven_ = true;
      if (word == "blue") blue_ = number, colorGiven_ = true;
      return;
    }
    // Formatting changes end the run written so far.
    const auto set = [&](auto& field, auto value) {
      // Setting a value a group already has, such as \b inside bold text, keeps the run whole.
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
        // The trimmed name is stored under the entry's number; a later entry with the same number
        // replaces it.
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
    // The run is written first, so it stays in the paragraph that is ending.
    cursor_.insertBlock();
  }

  void flush(const State& s) {
    // An empty run writes nothing, which makes the frequent flush calls cheap.
    if (run_.isEmpty()) return;
    QTextCharFormat format;
    auto font = fonts_.find(s.font);
    // An unknown font number or an empty name leaves the family unset.
    if (font != fonts_.end() && !font->second.isEmpty()) format.setFontFamilies({font->second});
    // For example, \fs20 gives 10 points.
    format.setFontPointSize(s.halfPoints / 2.0);
    format.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(s.italic);
    format.setFontUnderline(s.underline);
    // Index 0, an index past the table (for example \cf5 with three entries) and a default entry
    // all keep the document's default foreground.
    if (s.color > 0 && s.color < static_cast<int>(colors_.size()) && colors_[s.color].isValid())
      format.setForeground(colors_[s.color]);
    cursor_.insertText(run_, format);
    run_.clear();
  }

  // The stack starts with one default state, so back() is valid from the first callback.
  std::vector<State> stack_{State{}};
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
  // Clearing first makes the page replace whatever the document held before.
  document.clear();
  Reader(document).read(rtf);
}

}  // namespace platform::qt
