// MapInfo's charsets as code pages: every byte of each one-byte charset read and written back,
// the characters a charset lacks named, and the charset a workspace declares.
#include "platform/charsets.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace platform {
namespace {

// Each one-byte charset with a few of its own characters and the bytes it stores them as.
struct CodePageCase {
  // The charset name as passed to CodePage::of.
  const char* charset;
  const char* text;
  // The bytes that text must encode to, and decode from.
  const char* bytes;
};

// Each case must round-trip in both directions, report nothing missing and be kept. The lower-case
// "windowscyrillic" shows that lookup ignores case.
TEST(CodePages, ReadAndWriteTheirOwnCharacters) {
  const CodePageCase cases[] = {
      {"WindowsLatin1", "Café €", "Caf\xe9 \x80"},
      {"WindowsLatin2", "Łódź", "\xa3\xf3\x64\x9f"},
      {"WindowsCyrillic", "Карта №1", "\xca\xe0\xf0\xf2\xe0 \xb9\x31"},
      {"windowscyrillic", "ёЁ", "\xb8\xa8"},
      {"WindowsGreek", "Χάρτης", "\xd7\xdc\xf1\xf4\xe7\xf2"},
      {"WindowsTurkish", "İğ", "\xdd\xf0"},
      {"WindowsHebrew", "מפה", "\xee\xf4\xe4"},
      {"WindowsArabic", "خريطة", "\xce\xd1\xed\xd8\xc9"},
      {"WindowsBalticRim", "Žemė", "\xde\x65\x6d\xeb"},
      {"ISO8859_1", "Ærø", "\xc6r\xf8"},
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(c.charset);
    const CodePage* page = CodePage::of(c.charset);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->decode(c.bytes), c.text);
    EXPECT_EQ(page->missing(c.text), "");
    EXPECT_EQ(page->encode(c.text), c.bytes);
    EXPECT_TRUE(page->keeps(c.bytes));
  }
}

// Every assigned byte of every one-byte charset comes back as it was through its character,
// and has a character of its own.
TEST(CodePages, EveryAssignedByteComesBackThroughItsCharacter) {
  for (const char* charset :
       {"WindowsLatin1", "WindowsLatin2", "WindowsCyrillic", "WindowsGreek", "WindowsTurkish",
        "WindowsHebrew", "WindowsArabic", "WindowsBalticRim", "WindowsVietnamese", "ISO8859_1"}) {
    SCOPED_TRACE(charset);
    const CodePage* page = CodePage::of(charset);
    ASSERT_NE(page, nullptr);
    std::string assigned;
    // Byte 0 is skipped. Only the bytes the page reports as defined go into the string.
    for (int b = 1; b < 256; ++b)
      if (page->defined(static_cast<unsigned char>(b))) assigned += static_cast<char>(b);
    // More than 230 of the 255 bytes must be assigned, so a page that left most bytes undefined
    // fails here.
    EXPECT_GT(assigned.size(), 230u);
    // Decoding the whole string and encoding it again must give back the same bytes in the same
    // order.
    EXPECT_EQ(page->encode(page->decode(assigned)), assigned);
    EXPECT_EQ(page->missing(page->decode(assigned)), "");
    EXPECT_TRUE(page->keeps(assigned));
  }
  // The letters of the code pages that hold a letter back for a combining mark are read too.
  for (const auto& [charset, byte, letter] :
       {std::tuple{"WindowsHebrew", "\xf7", "ק"}, std::tuple{"WindowsVietnamese", "\xe2", "â"}}) {
    SCOPED_TRACE(charset);
    const CodePage* page = CodePage::of(charset);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->defined(static_cast<unsigned char>(*byte)));
    EXPECT_EQ(page->decode(byte), letter);
  }
}

// Each missing character is listed once, in order of first appearance, so "Карта" lacks "Карт"
// with its repeated letter listed once. Encode writes one '?' for every occurrence. A byte that is
// not valid UTF-8 is reported as the three-byte sequence shown and encoded as one '?'.
TEST(CodePages, NameTheCharactersTheyLackEachOnce) {
  struct Case {
    const char* charset;
    const char* text;
    const char* missing;
    const char* encoded;
  } cases[] = {
      {"WindowsLatin1", "Карта", "Карт", "?????"},
      {"WindowsLatin1", "a✓b✓", "✓", "a?b?"},
      {"WindowsCyrillic", "Café", "é", "Caf?"},
      {"WindowsGreek", "Ωé", "é", "\xd9?"},
      {"WindowsLatin1", "bad \xff byte", "\xef\xbf\xbd", "bad ? byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.text);
    const CodePage* page = CodePage::of(c.charset);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->missing(c.text), c.missing);
    EXPECT_EQ(page->encode(c.text), c.encoded);
  }
}

// UTF-8, Neutral, unknown names and the empty name have no code page. Lookups that differ only in
// case return the same page object.
TEST(CodePages, CharsetsOfUtf8AndUnknownNamesHaveNone) {
  for (const char* charset : {"UTF-8", "Neutral", "CodePage437", ""}) {
    SCOPED_TRACE(charset);
    EXPECT_EQ(CodePage::of(charset), nullptr);
  }
  EXPECT_EQ(CodePage::of("WindowsCyrillic"), CodePage::of("WINDOWSCYRILLIC"));
}

// Unknown and empty names read bytes as the WindowsLatin1 case above does. UTF-8 returns its bytes
// unchanged and does not keep invalid UTF-8. Encoding is checked back only where the bytes are
// kept.
TEST(TextCharsets, UnknownNamesReadInTheSystemCharsetAndUtf8KeepsItsBytes) {
  struct Case {
    const char* charset;
    std::string bytes;
    std::string text;
    bool keeps;
  } cases[] = {
      {"WindowsCyrillic", "\xca\xe0\xf0\xf2\xe0", "Карта", true},
      {"CodePage437", "Caf\xe9", "Café", true},
      {"", "Caf\xe9", "Café", true},
      {"UTF-8", "Карта", "Карта", true},
      {"UTF-8", "Caf\xe9", "Caf\xe9", false},
      {"Neutral", "Карта", "Карта", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    const TextCharset charset(c.charset);
    EXPECT_EQ(charset.decode(c.bytes), c.text);
    EXPECT_EQ(charset.keeps(c.bytes), c.keeps);
    if (c.keeps) {
      EXPECT_EQ(charset.encode(c.text), c.bytes);
    }
  }
  // UTF-8 lacks no character, while a code page names what it cannot store.
  EXPECT_EQ(TextCharset("UTF-8").missing("Карта ✓"), "");
  EXPECT_EQ(TextCharset("WindowsCyrillic").missing("Карта ✓"), "✓");
}

// The first "!Charset" line wins, whatever the case of its keyword; trailing blanks are trimmed
// and the name's case is kept. UTF-8 is returned as is. A name without a code page, or a line not
// starting with '!', falls back, and the expected fallback here is WindowsLatin1.
TEST(WorkspaceCharsets, AreTheFirstCharsetLineOrTheSystemCharset) {
  struct Case {
    std::vector<std::string> lines;
    const char* charset;
  } cases[] = {
      {{"!Workspace", "!Version 1500", "!Charset WindowsCyrillic", "Map From A"},
       "WindowsCyrillic"},
      {{"!Workspace", "!charset windowsgreek "}, "windowsgreek"},
      {{"!Workspace", "!Charset UTF-8", "!Charset WindowsGreek"}, "UTF-8"},
      {{"!Workspace", "Map From A"}, "WindowsLatin1"},
      {{"!Charset CodePage437"}, "WindowsLatin1"},
      {{"' !Charset WindowsCyrillic"}, "WindowsLatin1"},
      {{}, "WindowsLatin1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    EXPECT_EQ(workspaceCharset(c.lines), c.charset);
  }
}

}  // namespace
}  // namespace platform
