// Reading session scripts: words and quoting, verbs with their sub-verbs, line numbers, and
// the messages of lines that do not parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/script.h"

namespace tessaly::apps {
namespace {

using Words = std::vector<std::string>;

// Runs of blanks and tabs between words fold into one break, while the blank inside the quoted
// word is kept.
TEST(ScriptWords, QuotedWordsKeepBlanksAndTakeEscapes) {
  EXPECT_EQ(splitWords("click  visible \t\"New States\""),
            (Words{"click", "visible", "New States"}));
  // The raw string hands the escapes to the splitter as written: backslash-t becomes a tab,
  // backslash-quote a quote, and a doubled backslash one backslash.
  EXPECT_EQ(splitWords(R"(expect "a\tb \"c\" d\\e")"), (Words{"expect", "a\tb \"c\" d\\e"}));
  // A pair of quotes with nothing between them still makes a word, the empty string, so the verb
  // keeps one argument.
  EXPECT_EQ(splitWords(R"(expect "")"), (Words{"expect", ""}));
  // A quote left open to the end of the text throws rather than taking the rest of the line as the
  // word.
  EXPECT_THROW(splitWords(R"(expect "open)"), ScriptError);
}

// Comment lines and blank lines are dropped but still counted, a CR before the LF is stripped,
// leading blanks are skipped, and the last line needs no newline.
TEST(ScriptParse, CommandsKeepTheirLinesAndSubVerbs) {
  const Script s = parseScript(
      "# a comment\n"
      "\n"
      "mapinfo resize 0 0 800 600\r\n"
      "  print cell \"zoom max\" Roads\n"
      "print transcript Do\n"
      "expect \"3000\"",
      "t.tvs");
  // Only four of the six lines are commands.
  ASSERT_EQ(s.commands.size(), 4u);
  EXPECT_EQ(s.commands[0].verb, "mapinfo resize");
  EXPECT_EQ(s.commands[0].args, (Words{"0", "0", "800", "600"}));
  // where() joins the file name and the 1-based line, and "mapinfo resize" sits on the third line,
  // so the result is "t.tvs:3".
  EXPECT_EQ(s.where(s.commands[0]), "t.tvs:3");
  EXPECT_EQ(s.commands[1].verb, "print cell");
  EXPECT_EQ(s.commands[1].args, (Words{"zoom max", "Roads"}));
  // The sub-verb "transcript" is taken off, so only "Do" stays as an argument.
  EXPECT_EQ(s.commands[2].args, (Words{"Do"}));
  // The final line counts as the sixth, even without its newline.
  EXPECT_EQ(s.commands[3].line, 6);
  EXPECT_EQ(s.commands[3].args, (Words{"3000"}));
}

// A header cell is named by its column alone; a cell of a row named "header" stays a cell.
TEST(ScriptParse, HeaderClicksAndDragsTakeTheirOwnForms) {
  const Script s = parseScript(
      "double-click header \"zoom layer\"\n"
      "click header visible\n"
      "click visible header Shift\n"
      "drag Cities to States",
      "t.tvs");
  ASSERT_EQ(s.commands.size(), 4u);
  EXPECT_EQ(s.commands[0].verb, "double-click header");
  EXPECT_EQ(s.commands[0].args, (Words{"zoom layer"}));
  EXPECT_EQ(s.commands[1].verb, "click header");
  // "header" forms a sub-verb only as the second word; here it stays a row's name among the
  // arguments.
  EXPECT_EQ(s.commands[2].verb, "click");
  EXPECT_EQ(s.commands[2].args, (Words{"visible", "header", "Shift"}));
  // A plain "drag" becomes the verb "drag layer", and "to" is kept as an argument between the two
  // layer names.
  EXPECT_EQ(s.commands[3].verb, "drag layer");
  EXPECT_EQ(s.commands[3].args, (Words{"Cities", "to", "States"}));
}

// A line's end expected takes the word end before its text; "expect end" alone expects "end".
TEST(ScriptParse, ExpectEndAndTheMessagePrintsTakeTheirOwnForms) {
  const Script s = parseScript(
      "print messages\n"
      "expect end \" Completed boundary shades\"\n"
      "expect end\n"
      "print eval \"TableInfo(Provinces, 8)\"",
      "t.tvs");
  ASSERT_EQ(s.commands.size(), 4u);
  EXPECT_EQ(s.commands[0].verb, "print messages");
  EXPECT_EQ(s.commands[1].verb, "expect end");
  // The leading blank inside the quotes is part of the expected text.
  EXPECT_EQ(s.commands[1].args, (Words{" Completed boundary shades"}));
  // With no text after it, "end" is the argument of a plain "expect".
  EXPECT_EQ(s.commands[2].verb, "expect");
  EXPECT_EQ(s.commands[2].args, (Words{"end"}));
  EXPECT_EQ(s.commands[3].verb, "print eval");
  EXPECT_EQ(s.commands[3].args, (Words{"TableInfo(Provinces, 8)"}));
}

TEST(ScriptParse, BadLinesFailWithTheirPlaceAndReason) {
  // Each case pairs a script with the whole message it must fail with, place included; a verb with
  // sub-verbs is unknown when its sub-verb is missing or unknown, and the message names the words
  // tried, as "print" and "mapinfo fly" show.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"start\nclik visible States", "t.tvs:2: unknown command \"clik\""},
      {"print", "t.tvs:1: unknown command \"print\""},
      {"mapinfo fly", "t.tvs:1: unknown command \"mapinfo fly\""},
      {"click visible", "t.tvs:1: \"click\" takes 2 or 3 arguments, not 1"},
      {"start now", "t.tvs:1: \"start\" takes no arguments, not 1"},
      {"answer", "t.tvs:1: \"answer\" takes 1 or 2 arguments, not 0"},
      {"print layer a b c", "t.tvs:1: \"print layer\" takes 1 or 2 arguments, not 3"},
      {"print windows 4101", "t.tvs:1: \"print windows\" takes no arguments, not 1"},
      {"wait soon", "t.tvs:1: \"wait\" needs a whole number, not \"soon\""},
      {"mapinfo resize 0 0 8x0 600",
       "t.tvs:1: \"mapinfo resize\" needs a whole number, not \"8x0\""},
      {"expect two words", "t.tvs:1: \"expect\" takes 1 argument, not 2"},
      {"expect end two words", "t.tvs:1: \"expect end\" takes 1 argument, not 2"},
      {"print eval", "t.tvs:1: \"print eval\" takes 1 argument, not 0"},
      {"print messages now", "t.tvs:1: \"print messages\" takes no arguments, not 1"},
      {"\n\nexpect \"open", "t.tvs:3: a quoted word is not closed"},
  };
  // Each case must throw: ADD_FAILURE marks one that parses, and SCOPED_TRACE names the failing
  // text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseScript(c.text, "t.tvs");
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace tessaly::apps
