// libFuzzer target: the simulated MapInfo's MapBasic lexer and parser on any text, as a Do (a
// run of statements) and as an Eval (one expression), with every statement and function the
// session registers. Texts are parsed only, never run: a parse either builds its nodes or
// raises MapInfo's error.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/automation/error.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/lexer.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/session.h"

namespace {

using namespace standins::mapinfo;

const Registry& registry() {
  static Session* session = new Session();  // lives as long as the process
  return session->interpreter().registry();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Token> tokens;
  tokenize(text, tokens);
  for (const Token& t : tokens) shownToken(text, t);

  const ParsedStatements parsed = parseStatements(text, registry());
  (void)parsed;
  try {
    parseExpressionText(text, registry());
  } catch (const platform::Error&) {
    // A refusal is an answer.
  }
  return 0;
}
