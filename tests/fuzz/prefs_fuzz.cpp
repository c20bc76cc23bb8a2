// libFuzzer target: the preferences file as the program reads it at a start (the options of
// records 1 to 11, the map slots of the map it attaches to) and writes it back at the close.
// The input is the file in short: its first 11 records (256 bytes each) are records 1 to 11,
// and the rest stands from record 101 on, the first map slot, so that a short input reaches
// the slots. Each input starts the program on the sample workspace with that file in its
// folder and closes the layer window by OK.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "core/program_files.h"
#include "program_run.h"

namespace {

constexpr size_t kRecordLength = 256;
constexpr size_t kOptionRecords = 11;
constexpr size_t kFirstSlotRecord = 101;

void writePrefsFile(std::string_view input) {
  const size_t head = std::min(input.size(), kOptionRecords * kRecordLength);
  std::ofstream file(tessaly::fuzz::programFolder() / tessaly::kPrefsFileName,
                     std::ios::binary | std::ios::trunc);
  file.write(input.data(), static_cast<std::streamsize>(head));
  if (input.size() == head) return;
  file.seekp(static_cast<std::streamoff>((kFirstSlotRecord - 1) * kRecordLength));
  file.write(input.data() + head, static_cast<std::streamsize>(input.size() - head));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaly::fuzz::hostSession();  // the folder exists before the file goes in
  writePrefsFile(std::string_view(reinterpret_cast<const char*>(data), size));
  tessaly::fuzz::runProgram([](tessaly::apps::HostSession&) {}, tessaly::fuzz::Close::ByOk);
  return 0;
}
