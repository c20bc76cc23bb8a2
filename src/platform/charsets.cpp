// MapInfo's charsets as code pages, read from iconv once a code page.
#include "platform/charsets.h"

#include <iconv.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/text.h"

namespace platform {

// A linear scan of the fixed table without regard to case; on a match it overwrites encoding, and
// on no match it leaves encoding as it was and returns false.
bool charsetEncoding(std::string_view charset, std::string& encoding) {
  // Neutral maps to an empty encoding, which CodePage::of treats like UTF-8 by returning no code
  // page.
  static constexpr std::pair<std::string_view, std::string_view> kCharsets[] = {
      {"WindowsLatin1", "CP1252"},
      {"WindowsLatin2", "CP1250"},
      {"WindowsCyrillic", "CP1251"},
      {"WindowsGreek", "CP1253"},
      {"WindowsTurkish", "CP1254"},
      {"WindowsHebrew", "CP1255"},
      {"WindowsArabic", "CP1256"},
      {"WindowsBalticRim", "CP1257"},
      {"WindowsVietnamese", "CP1258"},
      {"ISO8859_1", "ISO-8859-1"},
      {"UTF-8", "UTF-8"},
      {"Neutral", ""}};
  for (const auto& [name, iconvName] : kCharsets) {
    if (iequals(charset, name)) {
      encoding = std::string(iconvName);
      return true;
    }
  }
  return false;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

CodePage::CodePage(std::string name, const std::string& encoding) : name_(std::move(name)) {
  // If iconv cannot open the encoding, the loop still gives each position its own number and marks
  // none as defined.
  iconv_t cd = iconv_open("UTF-32LE", encoding.c_str());
  for (int b = 0x80; b <= 0xFF; ++b) {
    const size_t k = static_cast<size_t>(b - 0x80);
    high_[k] = static_cast<char32_t>(b);
    if (cd == reinterpret_cast<iconv_t>(-1)) continue;
    char in = static_cast<char>(b);
    unsigned char out[16] = {};
    char* inp = &in;
    auto* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    // Resets the conversion state, so nothing held back from the previous byte reaches this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Hebrew and Vietnamese hold a letter back until they see whether a combining mark
    // follows: the flush gives it.
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1) ||
        sizeof out - outLeft != 4)
      continue;
    // Only a conversion to exactly one UTF-32 unit (4 bytes) gets this far; its bytes are
    // assembled least significant first, as UTF-32LE lays them out.
    high_[k] = char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 |
               char32_t{out[3]} << 24;
    defined_.set(k);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  // sorted_ takes all 128 positions, unassigned ones included, so holds() is also true for the C1
  // control an unassigned byte reads as.
  sorted_.assign(high_.begin(), high_.end());
  std::sort(sorted_.begin(), sorted_.end());
}

const CodePage* CodePage::of(std::string_view charset) {
  std::string encoding;
  if (!charsetEncoding(charset, encoding) || encoding.empty() || encoding == "UTF-8")
    return nullptr;
  // Sessions may live on several threads of one process (tests).
  static std::mutex mutex;
  // Keyed by iconv encoding, so names differing only in case share one page; entries are never
  // removed, so returned pointers stay valid.
  static std::map<std::string, std::unique_ptr<const CodePage>> made;
  const std::lock_guard lock(mutex);
  auto& page = made[encoding];
  // operator[] inserts an empty entry on first use; the page is built then and keeps the charset
  // spelling of that first caller.
  if (!page) page = std::make_unique<const CodePage>(std::string(charset), encoding);
  return page.get();
}

bool CodePage::holds(char32_t c) const noexcept {
  // ASCII is held without a search; above it, a binary search over sorted_.
  return c < 0x80 || std::binary_search(sorted_.begin(), sorted_.end(), c);
}

std::string CodePage::missing(std::string_view text) const {
  std::string out;
  // Characters already reported are kept here, so each missing character appears once, in the
  // order first met.
  std::vector<char32_t> seen;
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    // A byte that starts no valid sequence counts as U+FFFD, reported unless the page holds it.
    if (!nextCharacter(text, i, c)) c = kReplacement;
    if (holds(c) || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    appendUtf8(out, c);
  }
  return out;
}

std::string CodePage::decode(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  // Each byte yields one character of at least one UTF-8 byte, so the reserve is a lower bound.
  for (const char b : bytes) appendUtf8(out, character(static_cast<unsigned char>(b)));
  return out;
}

// The byte of a character: the position assigned to it, else an unassigned position read as
// it, else "?".
unsigned char CodePage::byteOf(char32_t c) const noexcept {
  // Linear over all positions: an assigned match returns at once, while the first unassigned
  // position whose own number equals c is kept as a fallback; if 0x81 is unassigned, U+0081
  // encodes as 0x81.
  unsigned char unassigned = '?';
  for (size_t k = 0; k < high_.size(); ++k) {
    if (high_[k] != c) continue;
    if (defined_[k]) return static_cast<unsigned char>(0x80 + k);
    if (unassigned == '?') unassigned = static_cast<unsigned char>(0x80 + k);
  }
  return unassigned;
}

std::string CodePage::encode(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    // An invalid UTF-8 sequence becomes a single '?' byte.
    if (!nextCharacter(text, i, c)) {
      out += '?';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(byteOf(c));
    }
  }
  return out;
}

bool CodePage::keeps(std::string_view bytes) const {
  // Fails when an unassigned byte decodes to a character that another, assigned byte stands for,
  // since encode then picks the assigned byte.
  return encode(decode(bytes)) == bytes;
}

bool validUtf8(std::string_view bytes) noexcept {
  char32_t c = 0;
  for (size_t i = 0; i < bytes.size();)
    if (!nextCharacter(bytes, i, c)) return false;
  return true;
}

TextCharset::TextCharset(std::string_view charset) {
  std::string encoding;
  // An unknown name is replaced by the system charset before anything else, so name_ and page_
  // describe the same charset.
  if (!charsetEncoding(charset, encoding)) charset = kSystemCharset;
  name_ = std::string(charset);
  // page_ stays null for UTF-8 and Neutral, and every method below then works on the bytes as they
  // are.
  page_ = CodePage::of(charset);
}

std::string TextCharset::decode(std::string_view bytes) const {
  return page_ ? page_->decode(bytes) : std::string(bytes);
}

bool TextCharset::keeps(std::string_view bytes) const {
  return page_ ? page_->keeps(bytes) : validUtf8(bytes);
}

std::string TextCharset::missing(std::string_view text) const {
  if (page_) return page_->missing(text);
  // Without a code page the only character it cannot hold is invalid UTF-8, reported once as
  // U+FFFD in UTF-8.
  return validUtf8(text) ? std::string() : std::string("\xEF\xBF\xBD");
}

std::string TextCharset::encode(std::string_view text) const {
  return page_ ? page_->encode(text) : std::string(text);
}

std::string workspaceCharset(const std::vector<std::string>& lines) {
  constexpr std::string_view kCharsetLine = "!Charset ";
  for (const std::string& line : lines)
    if (istartsWith(line, kCharsetLine)) {
      const std::string_view name = trim(std::string_view(line).substr(kCharsetLine.size()));
      std::string encoding;
      return charsetEncoding(name, encoding) ? std::string(name) : std::string(kSystemCharset);
    }
  return std::string(kSystemCharset);
}

}  // namespace platform
