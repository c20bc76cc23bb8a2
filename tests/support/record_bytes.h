// The bytes of a preferences file built record by record, as the file format lays them out:
// integers in the first two bytes of their record, texts blank-padded to the record length,
// NUL wherever nothing was written. Texts are given as Windows-1252 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly::testing {

class RecordBytes {
 public:
  explicit RecordBytes(size_t recordLength) : length_(recordLength) {}
  RecordBytes& integer(int32_t record, int16_t value);
  RecordBytes& text(int32_t record, std::string_view ansi);
  const std::string& bytes() const { return bytes_; }

 private:
  void put(int32_t record, std::string_view data);
  size_t length_;
  std::string bytes_;
};

}  // namespace tessaly::testing
