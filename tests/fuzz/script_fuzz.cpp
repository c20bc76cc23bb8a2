// libFuzzer target: the session script reader on any text. A script either parses into its
// commands or raises ScriptError naming the line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "session/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    tessaly::apps::parseScript(text, "fuzz.tvs");
  } catch (const tessaly::apps::ScriptError&) {
    // A refusal is an answer.
  }
  return 0;
}
