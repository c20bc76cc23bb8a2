// Answer texts of MapBasic values and the conversions of assignments.
#include "standins/mapinfo/value.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/automation/error.h"
#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {
namespace {

// A map object whose only behaviour is its type name; an object value's answer text is that name,
// as the "Region" case below shows.
class Region final : public MapObject {
 public:
  std::string_view typeName() const override { return "Region"; }
};

// Font symbols answer with shape, a 0, size, the quoted font name and two more zeros: "Symbol
// (65,0,12,\"MapInfo Symbols\",0,0)".
Symbol fontSymbol() {
  Symbol s;
  s.kind = Symbol::Kind::Font;
  s.shape = 65;
  s.size = 12;
  s.name = "MapInfo Symbols";
  return s;
}

// Size is left at the Symbol default of 12, which the text "Symbol (\"Pin1-32.bmp\",0,12,0)" shows
// after the quoted file name and shape 0.
Symbol customSymbol() {
  Symbol s;
  s.kind = Symbol::Kind::Custom;
  s.name = "Pin1-32.bmp";
  s.shape = 0;
  return s;
}

// The stream operator prints the expected text, so a failing instance is named by the answer it
// should have given.
struct TextCase {
  Value value;
  const char* text;
  friend std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.text; }
};

class AnswerText : public testing::TestWithParam<TextCase> {};

TEST_P(AnswerText, IsMapInfosForm) {
  EXPECT_EQ(GetParam().value.text(), GetParam().text);
}

// Floats drop a whole number's point (500.0 gives "500") and the sign of negative zero. They keep
// the shortest exact digits (0.1 + 0.2 gives 0.30000000000000004). 1e-5 stays fixed while 2.5e-7
// takes a two-digit exponent, and fifteen nines stay fixed while 1e15 becomes "1E+15". A Decimal
// pads to its digit count (12.5 with 2 gives "12.50") and -0.001 rounds to an unsigned "0.00". A
// transparent brush drops its third number, and quotes inside a font name are doubled.
INSTANTIATE_TEST_SUITE_P(
    Values, AnswerText,
    testing::Values(
        TextCase{Value(true), "T"}, TextCase{Value(false), "F"},
        TextCase{Value(int16_t{-33}), "-33"}, TextCase{Value(int32_t{4101}), "4101"},
        TextCase{Value(500.0), "500"}, TextCase{Value(-0.0), "0"}, TextCase{Value(0.5), "0.5"},
        TextCase{Value(-0.25), "-0.25"}, TextCase{Value(151.2), "151.2"},
        TextCase{Value(0.1 + 0.2), "0.30000000000000004"}, TextCase{Value(1e-5), "0.00001"},
        TextCase{Value(2.5e-7), "2.5E-07"}, TextCase{Value(999999999999999.0), "999999999999999"},
        TextCase{Value(1e15), "1E+15"}, TextCase{Value(1.5e16), "1.5E+16"},
        TextCase{Value(Decimal{12.5, 2}), "12.50"}, TextCase{Value(Decimal{-0.001, 2}), "0.00"},
        TextCase{Value(Decimal{3.0, 0}), "3"}, TextCase{Value("Roads \"main\""), "Roads \"main\""},
        TextCase{Value(Date{19990105}), "19990105"}, TextCase{Value(Date{}), ""},
        TextCase{Value::noObject(), ""},
        TextCase{Value(ObjectPtr(std::make_shared<Region>())), "Region"},
        TextCase{Value(Pen{1, 2, 0}), "Pen (1,2,0)"},
        TextCase{Value(Brush{2, 16777215, 0}), "Brush (2,16777215,0)"},
        TextCase{Value(Brush{2, 16777215, Brush::kTransparent}), "Brush (2,16777215)"},
        TextCase{Value(Symbol{}), "Symbol (35,0,12)"},
        TextCase{Value(customSymbol()), "Symbol (\"Pin1-32.bmp\",0,12,0)"},
        TextCase{Value(fontSymbol()), "Symbol (65,0,12,\"MapInfo Symbols\",0,0)"},
        TextCase{Value(Font{}), "Font (\"Arial\",0,9,0)"},
        TextCase{Value(Font{"Arial", 256, 9, 0, 16777215}), "Font (\"Arial\",256,9,0,16777215)"},
        TextCase{Value(Font{"A \"b\"", 0, 9, 0, -1}), "Font (\"A \"\"b\"\"\",0,9,0)"}));

// The Brush initial value answers "Brush (2,16777215,16777215)", unlike the Brush{2,16777215,0}
// case above, and an Alias starts as an empty string value.
TEST(InitialValues, FollowTheDeclaredType) {
  EXPECT_EQ(initialValue(Type::Integer), Value(int32_t{0}));
  EXPECT_EQ(initialValue(Type::SmallInt).type(), Type::SmallInt);
  EXPECT_EQ(initialValue(Type::Float).text(), "0");
  EXPECT_EQ(initialValue(Type::String).text(), "");
  EXPECT_EQ(initialValue(Type::Logical).text(), "F");
  EXPECT_EQ(initialValue(Type::Object).text(), "");
  EXPECT_EQ(initialValue(Type::Pen).text(), "Pen (1,2,0)");
  EXPECT_EQ(initialValue(Type::Brush).text(), "Brush (2,16777215,16777215)");
  EXPECT_EQ(initialValue(Type::Symbol).text(), "Symbol (35,0,12)");
  EXPECT_EQ(initialValue(Type::Font).text(), "Font (\"Arial\",0,9,0)");
  EXPECT_EQ(initialValue(Type::Alias), Value(""));
}

struct ConvertCase {
  Value from;
  Type to;
  Value expected;
  // Printed as the source's answer text, then the target type's name, so failures read like "2.5
  // to Integer".
  friend std::ostream& operator<<(std::ostream& os, const ConvertCase& c) {
    return os << c.from.text() << " to " << typeName(c.to);
  }
};

class Conversion : public testing::TestWithParam<ConvertCase> {};

// The result must also carry the target type, except for Alias, whose converted values are
// strings.
TEST_P(Conversion, GivesTheTargetTypesValue) {
  const Value v = convert(GetParam().from, GetParam().to);
  EXPECT_EQ(v, GetParam().expected);
  EXPECT_EQ(v.type(), GetParam().to == Type::Alias ? Type::String : GetParam().to);
}

// Strings are trimmed before parsing (" 12 " gives 12), and halves round away from zero (2.5 gives
// 3, -2.5 gives -3). Logical accepts nonzero numbers and "T" or "f" in either case. All four date
// forms give 19990105, with the slashed form ending in the year read as month/day/year.
INSTANTIATE_TEST_SUITE_P(
    Assignments, Conversion,
    testing::Values(ConvertCase{Value(2.5), Type::String, Value("2.5")},
                    ConvertCase{Value(true), Type::String, Value("T")},
                    ConvertCase{Value(Pen{}), Type::String, Value("Pen (1,2,0)")},
                    ConvertCase{Value(" 12 "), Type::Integer, Value(int32_t{12})},
                    ConvertCase{Value(2.5), Type::Integer, Value(int32_t{3})},
                    ConvertCase{Value(-2.5), Type::SmallInt, Value(int16_t{-3})},
                    ConvertCase{Value("1E+07"), Type::Float, Value(1e7)},
                    ConvertCase{Value("-.5"), Type::Float, Value(-0.5)},
                    ConvertCase{Value(int32_t{1}), Type::Logical, Value(true)},
                    ConvertCase{Value(0.0), Type::Logical, Value(false)},
                    ConvertCase{Value("T"), Type::Logical, Value(true)},
                    ConvertCase{Value("f"), Type::Logical, Value(false)},
                    ConvertCase{Value("19990105"), Type::Date, Value(Date{19990105})},
                    ConvertCase{Value("1999-01-05"), Type::Date, Value(Date{19990105})},
                    ConvertCase{Value("1999/01/05"), Type::Date, Value(Date{19990105})},
                    ConvertCase{Value("01/05/1999"), Type::Date, Value(Date{19990105})},
                    ConvertCase{Value("Shaded_Boundaries"), Type::Alias,
                                Value("Shaded_Boundaries")}));

struct RefusedCase {
  Value from;
  Type to;
  const char* message;
  friend std::ostream& operator<<(std::ostream& os, const RefusedCase& c) {
    return os << c.from.text() << " to " << typeName(c.to);
  }
};

class RefusedConversion : public testing::TestWithParam<RefusedCase> {};

// The conversion must throw platform::Error; returning normally fails the case. The error text is
// compared exactly, including the period in "Numeric overflow.".
TEST_P(RefusedConversion, RaisesMapInfosText) {
  try {
    convert(GetParam().from, GetParam().to);
    FAIL() << "converted";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.text(), GetParam().message);
  }
}

// A string with trailing letters is refused whole ("12abc"), and an empty string is not zero.
// Logical values do not become Integer. Values out of range (40000 as SmallInt, 3e9 as Integer)
// overflow rather than mismatch. 19990230 is not a calendar date. The integer 19990105 is refused
// as a Date although the same digits as a string are accepted. A Pen's answer text does not parse
// back to a Pen, and Alias takes only strings.
INSTANTIATE_TEST_SUITE_P(
    Assignments, RefusedConversion,
    testing::Values(RefusedCase{Value("abc"), Type::Integer, "Type mismatch"},
                    RefusedCase{Value("12abc"), Type::Float, "Type mismatch"},
                    RefusedCase{Value(""), Type::Integer, "Type mismatch"},
                    RefusedCase{Value(true), Type::Integer, "Type mismatch"},
                    RefusedCase{Value(int32_t{40000}), Type::SmallInt, "Numeric overflow."},
                    RefusedCase{Value(3e9), Type::Integer, "Numeric overflow."},
                    RefusedCase{Value("yes"), Type::Logical, "Type mismatch"},
                    RefusedCase{Value("19990230"), Type::Date, "Type mismatch"},
                    RefusedCase{Value(int32_t{19990105}), Type::Date, "Type mismatch"},
                    RefusedCase{Value(""), Type::Object, "Type mismatch"},
                    RefusedCase{Value(Pen{}), Type::Brush, "Type mismatch"},
                    RefusedCase{Value("Pen (1,2,0)"), Type::Pen, "Type mismatch"},
                    RefusedCase{Value(int32_t{7}), Type::Alias, "Type mismatch"}));

// On success parseDate stores yyyymmdd in d.ymd. 2000-02-29 is valid but 1900-02-29 is not,
// because 1900 is not a leap year. Month 13, mixed separators and seven digits are refused.
TEST(Dates, AcceptTheFourFormsOfValidDates) {
  Date d;
  EXPECT_TRUE(parseDate("20000229", d));
  EXPECT_EQ(d.ymd, 20000229);
  EXPECT_FALSE(parseDate("19000229", d));
  EXPECT_FALSE(parseDate("1999-13-01", d));
  EXPECT_FALSE(parseDate("1999-01/05", d));
  EXPECT_FALSE(parseDate("1999015", d));
  EXPECT_TRUE(parseDate("12/31/1999", d));
  EXPECT_EQ(d.ymd, 19991231);
}

}  // namespace
}  // namespace standins::mapinfo
