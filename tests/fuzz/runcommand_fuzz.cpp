// libFuzzer target: the callback's advice (MICallback::RunCommand) on any text. The input is
// raised as the companion's advice, through the pad button its first byte chooses (1: the end
// button, any other: the advice button), to the program started on the sample workspace as
// the companion starts it and kept open between inputs; an advice that closes the layer window
// has the next input start the program again. The end button closes the window on every word
// but a few, each close costing the next input a start: it takes one first byte of 256.
#include <cstddef>
#include <cstdint>
#include <string>

#include "program_run.h"
#include "standins/companion/companion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t button =
      data[0] == 1 ? standins::companion::kEndButton : standins::companion::kAdviceButton;
  const std::string advice(reinterpret_cast<const char*>(data) + 1, size - 1);
  tessaly::fuzz::runInOpenProgram(
      [&] { tessaly::fuzz::hostSession()->companion().raiseAdvice(advice, button); });
  return 0;
}
