// The MapBasic number forms and the string-literal helper.
#include "platform/mbtext.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "platform/automation/variant.h"

namespace platform {
namespace {

// The blank stands where a minus sign would go, so each non-negative value gets a leading space.
// Negative zero prints as " 0", not "-0".
TEST(MapBasicNumbers, SignedFormPutsABlankBeforeNonNegativeValues) {
  EXPECT_EQ("set map window " + mbSigned(int64_t{12}) + " Layer " + mbSigned(int64_t{3}) +
                " Display Off",
            "set map window  12 Layer  3 Display Off");
  EXPECT_EQ(mbSigned(int64_t{0}), " 0");
  EXPECT_EQ(mbSigned(int64_t{-7}), "-7");
  EXPECT_EQ(mbSigned(0.5), " 0.5");
  EXPECT_EQ(mbSigned(-33.8), "-33.8");
  EXPECT_EQ(mbSigned(-0.0), " 0");
}

TEST(MapBasicNumbers, PlainFormIsTheDigitsAlone) {
  EXPECT_EQ(mbPlain(int64_t{4101}), "4101");
  EXPECT_EQ(mbPlain(int64_t{-2}), "-2");
  EXPECT_EQ(mbPlain(2.5), "2.5");
}

// operator<< lets gtest name each parameter by its expected text.
struct FloatCase {
  double value;
  const char* text;
  friend std::ostream& operator<<(std::ostream& os, const FloatCase& c) { return os << c.text; }
};

class FloatText : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatText, IsShortestWithPointAndLeadingZero) {
  EXPECT_EQ(mbFloat(GetParam().value), GetParam().text);
}

// The cases expect the shortest text that reads back, a 0 before a leading point, and whole values
// without a point. 1e-5 and 15-digit values stay plain decimals, while 1.5e16 and 2.5e-7 take E
// notation with a sign and at least two exponent digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatText,
    testing::Values(FloatCase{0.5, "0.5"}, FloatCase{-0.25, "-0.25"}, FloatCase{151.2, "151.2"},
                    FloatCase{1000, "1000"}, FloatCase{0.1 + 0.2, "0.30000000000000004"},
                    FloatCase{1e-5, "0.00001"}, FloatCase{123456789012345.0, "123456789012345"},
                    FloatCase{1.5e16, "1.5E+16"}, FloatCase{2.5e-7, "2.5E-07"},
                    FloatCase{0, "0"}));

// Round trip at the extremes: the largest finite double, a tiny normal value and the smallest
// denormal must parse back through leadingNumber to exactly the same value.
TEST(MapBasicNumbers, FloatTextReadsBackToTheSameValue) {
  for (double x : {1.0 / 3, -2.0 / 7, 151.20000000000002, 6371.0088, 1e-300, 1.7976931348623157e308,
                   std::numeric_limits<double>::denorm_min()}) {
    EXPECT_EQ(leadingNumber(mbFloat(x)), x) << mbFloat(x);
  }
}

TEST(MapBasicQuote, DoublesQuotes) {
  EXPECT_EQ(mbQuote("States"), "\"States\"");
  EXPECT_EQ(mbQuote(""), "\"\"");
  EXPECT_EQ(mbQuote("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(mbQuote("\""), "\"\"\"\"");
}

TEST(MapBasicQuote, LineBreaksCannotEndTheLiteral) {
  // Each CR or LF becomes Chr$(13) or Chr$(10), joined by " + " between literals. Two breaks in a
  // row leave an empty literal "" between them.
  EXPECT_EQ(mbQuote("a\r\nb"), "\"a\" + Chr$(13) + \"\" + Chr$(10) + \"b\"");
  EXPECT_EQ(mbQuote("\n"), "\"\" + Chr$(10) + \"\"");
}

// Whatever the text, the quoted form is a sequence of complete literals joined by "+": no
// quote is left open and no line break stands inside a literal.
TEST(MapBasicQuote, NoTextEscapesTheLiteral) {
  // The scan walks the quoted text tracking whether it is inside a literal. A doubled quote inside
  // a literal is skipped as one character of text.
  for (std::string text : {"\" Display Off \"", "x\"\r\nDrop Table States\r\n\"", "\"\"\"",
                           "a\\\"b", "'comment"}) {
    const std::string q = mbQuote(text);
    bool inLiteral = false;
    for (size_t i = 0; i < q.size(); ++i) {
      if (q[i] == '"') {
        if (inLiteral && i + 1 < q.size() && q[i + 1] == '"') {
          ++i;  // doubled quote inside the literal
          continue;
        }
        inLiteral = !inLiteral;
      } else if (inLiteral) {
        EXPECT_NE(q[i], '\n') << q;
        EXPECT_NE(q[i], '\r') << q;
      } else {
        // Outside literals only the joining characters may appear: the blank, the plus and the
        // letters, signs and digits of Chr$(13) and Chr$(10).
        EXPECT_TRUE(std::string(" +Chr$(1023)").find(q[i]) != std::string::npos) << q;
      }
    }
    EXPECT_FALSE(inLiteral) << q;
  }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A string literal is read whole wherever it stands: a doubled quote is one quote of its text.
TEST(MapBasicLiterals, AreReadWholeWithTheirDoubledQuotes) {
  // open and close are the positions of the opening and closing quotes. close is npos with empty
  // text when the literal never ends, and both are npos when no quote stands at or after from.
  struct Case {
    const char* line;
    size_t from;
    const char* text;
    size_t open, close;
  } cases[] = {
      {R"(Open Table "States" As States)", 0, "States", 11, 18},
      {R"(Open Table "T"" x ""q" As T)", 0, R"(T" x "q)", 11, 21},
      {R"(Open Table """lead" As T)", 0, R"("lead)", 11, 18},
      {R"(Title "a" + "b")", 10, "b", 12, 14},
      {R"(Title "")", 0, "", 6, 7},
      {R"(Open Table "never closed)", 0, "", 11, std::string::npos},
      {R"(Open Table "ends in a doubled quote"")", 0, "", 11, std::string::npos},
      {"Map From States", 0, "", std::string::npos, std::string::npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const MbLiteral literal = mbLiteral(c.line, c.from);
    EXPECT_EQ(literal.text, c.text);
    EXPECT_EQ(literal.open, c.open);
    EXPECT_EQ(literal.close, c.close);
    EXPECT_EQ(literal.found(), c.close != std::string::npos);
    // Doubling the text again and quoting it gives back exactly the source span, which shows text
    // holds each doubled quote as one.
    if (literal.found()) {
      EXPECT_EQ("\"" + mbDoubled(literal.text) + "\"",
                std::string(c.line).substr(c.open, c.close - c.open + 1));
    }
  }
}

}  // namespace
}  // namespace platform
