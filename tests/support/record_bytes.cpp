// Preferences file bytes built record by record.
#include "support/record_bytes.h"

namespace tessaly::testing {

// Low byte first, e.g. -2 is stored as FE FF.
RecordBytes& RecordBytes::integer(int32_t record, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  const char data[2] = {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
  put(record, std::string_view(data, 2));
  return *this;
}

RecordBytes& RecordBytes::text(int32_t record, std::string_view ansi) {
  // Cuts the text to the record length, then pads it with blanks up to that length.
  std::string data(ansi.substr(0, length_));
  data.resize(length_, ' ');
  put(record, data);
  return *this;
}

void RecordBytes::put(int32_t record, std::string_view data) {
  // Record 1 starts at offset 0; with length 10, record 3 starts at 20. The buffer grows with NULs
  // up to the record's end.
  const size_t at = static_cast<size_t>(record - 1) * length_;
  if (bytes_.size() < at + data.size()) bytes_.resize(at + data.size(), '\0');
  bytes_.replace(at, data.size(), data);
}

}  // namespace tessaly::testing
