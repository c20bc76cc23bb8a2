// Variant conversions and the reading of MapInfo answers.
#include "platform/automation/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "platform/automation/error.h"

namespace platform {
namespace {

// Each case pairs an answer text with the number leadingNumber is expected to read from its start.
// The operator<< quotes the text, so a failing case names its input, the empty string included.
struct NumberCase {
  const char* text;
  double expected;
  friend std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << '"' << c.text << '"'; }
};

class LeadingNumber : public testing::TestWithParam<NumberCase> {};

// A number is read only from the start of the text, and the read stops at the first character that
// cannot continue it. "2e-3x" stops at the x and gives 0.002, and "7E" gives 7 because an exponent
// marker with no digits after it is not taken. Text that starts with a letter, as in "T" or
// "abc12", gives 0, and so does a lone "-" or ".".
TEST_P(LeadingNumber, ReadsTheLeadingNumericPart) {
  EXPECT_DOUBLE_EQ(leadingNumber(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LeadingNumber,
    testing::Values(NumberCase{"4101", 4101}, NumberCase{"-33", -33}, NumberCase{" 12", 12},
                    NumberCase{"0.5", 0.5}, NumberCase{".5", 0.5}, NumberCase{"-.25", -0.25},
                    NumberCase{"1.5E+16", 1.5e16}, NumberCase{"2e-3x", 2e-3},
                    NumberCase{"7Width", 7}, NumberCase{"7E", 7}, NumberCase{"12 34", 12},
                    NumberCase{"+8", 8}, NumberCase{"", 0}, NumberCase{"T", 0},
                    NumberCase{"abc12", 0}, NumberCase{"-", 0}, NumberCase{".", 0},
                    NumberCase{"Pen (1,2,0)", 0}, NumberCase{"3.75 km", 3.75}));

// Each case pairs a value with the 32-bit result that both toLong and toInteger must give;
// operator<< prints the value so a failing case names it.
struct RoundCase {
  double value;
  int32_t expected;
  friend std::ostream& operator<<(std::ostream& os, const RoundCase& c) { return os << c.value; }
};

class IntegerRounding : public testing::TestWithParam<RoundCase> {};

// A tie goes to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and -2.5 gives -2.
// Values just off the tie, such as 2.4999 and 2.5001, round to the nearest integer as usual.
TEST_P(IntegerRounding, RoundsHalfToEven) {
  const Variant v(GetParam().value);
  EXPECT_EQ(v.toLong(), GetParam().expected) << GetParam().value;
  EXPECT_EQ(v.toInteger(), GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerRounding,
                         testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2},
                                         RoundCase{-0.5, 0}, RoundCase{-1.5, -2},
                                         RoundCase{-2.5, -2}, RoundCase{2.4999, 2},
                                         RoundCase{2.5001, 3}, RoundCase{32767.4, 32767}));

// Strings go through the same leading-number reading and then the same rounding, so "2.5" gives 2.
// Text with no leading number gives 0 rather than an error.
TEST(VariantConversions, StringsBecomeNumbersByTheirLeadingPart) {
  EXPECT_EQ(Variant("4101").toLong(), 4101);
  EXPECT_EQ(Variant("2.5").toInteger(), 2);
  EXPECT_EQ(Variant("no number").toLong(), 0);
  EXPECT_DOUBLE_EQ(Variant("-0.75m").toDouble(), -0.75);
}

// toInteger must fail with err::kOverflow once the rounded value leaves -32768..32767. Rounding
// comes first: 32767.5 ties to the even 32768 and fails, while -32768.4 rounds to -32768 and
// passes.
TEST(VariantConversions, OutOfRangeRaisesOverflow) {
  for (const Variant& v : {Variant(32768), Variant(-32769), Variant(32767.5), Variant("40000")}) {
    try {
      (void)v.toInteger();
      // A conversion that returns instead of throwing reaches this line and fails the test.
      ADD_FAILURE() << v.toString() << " converted";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::kOverflow);
    }
  }
  // toLong has the wider range, but 3e9 is still past it, and NaN has no integer value, so both
  // throw.
  EXPECT_THROW((void)Variant(3e9).toLong(), Error);
  EXPECT_THROW((void)Variant(std::nan("")).toLong(), Error);
  EXPECT_EQ(Variant(-32768.4).toInteger(), -32768);
}

// True converts to -1 as a number and prints as "True". For toBool, any nonzero number is true,
// including 2.0, and an empty Variant is false.
TEST(VariantConversions, BooleansAreMinusOneAndZero) {
  EXPECT_EQ(Variant(true).toInteger(), -1);
  EXPECT_EQ(Variant(false).toLong(), 0);
  EXPECT_EQ(Variant(true).kind(), Variant::Kind::Boolean);
  EXPECT_EQ(Variant(true).toString(), "True");
  EXPECT_TRUE(Variant(int16_t{-1}).toBool());
  EXPECT_TRUE(Variant(2.0).toBool());
  EXPECT_FALSE(Variant().toBool());
}

// Only the exact single letter "T" counts as true. Lower case, a leading space and the words
// "True" or "TRUE" all read false, and a String Variant's toBool follows the same rule.
TEST(VariantConversions, LogicalAnswerIsTrueOnlyForT) {
  EXPECT_TRUE(answerIsTrue("T"));
  for (const char* s : {"F", "t", "", "True", " T", "TRUE"}) EXPECT_FALSE(answerIsTrue(s)) << s;
  EXPECT_TRUE(Variant("T").toBool());
  EXPECT_FALSE(Variant("F").toBool());
}

// The kind is fixed by the constructor overload chosen. A size_t value becomes Long.
TEST(VariantConversions, KindsFollowTheConstructor) {
  EXPECT_EQ(Variant(int16_t{3}).kind(), Variant::Kind::Integer);
  EXPECT_EQ(Variant(int32_t{3}).kind(), Variant::Kind::Long);
  EXPECT_EQ(Variant(3.0f).kind(), Variant::Kind::Single);
  EXPECT_EQ(Variant(3.0).kind(), Variant::Kind::Double);
  EXPECT_EQ(Variant("x").kind(), Variant::Kind::String);
  EXPECT_EQ(Variant().kind(), Variant::Kind::Empty);
  EXPECT_EQ(Variant(size_t{7}).kind(), Variant::Kind::Long);
  // An unsigned 64-bit value as large as 1 << 40 makes the constructor itself throw.
  EXPECT_THROW(Variant(uint64_t{1} << 40), Error);
}

// An empty Variant converts to a null object, but a string does not become an object, nor an
// object a number; both of those throw.
TEST(VariantConversions, ObjectsConvertOnlyToObjects) {
  EXPECT_EQ(Variant().toObject(), nullptr);
  EXPECT_THROW((void)Variant("x").toObject(), Error);
  EXPECT_THROW((void)Variant(ObjectRef{}).toDouble(), Error);
}

// The float 0.1 must print as "0.1", not as the digits of its widened double value. Large values
// use an upper-case E with a signed exponent.
TEST(VariantConversions, NumbersPrintShortest) {
  EXPECT_EQ(Variant(0.1f).toString(), "0.1");
  EXPECT_EQ(Variant(0.1).toString(), "0.1");
  EXPECT_EQ(Variant(1e20).toString(), "1E+20");
  EXPECT_EQ(Variant(int32_t{-5}).toString(), "-5");
}

}  // namespace
}  // namespace platform
