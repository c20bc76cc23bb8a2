// Shared set-up of the host link's tests: the test's own program folder and fresh shared state,
// and a small layer window with the controls the host procedures reach.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "support/program_folder.h"

namespace tessaly::testing {

// The bytes of a preferences file built record by record, as the file format lays them out:
// integers in the first two bytes of their record, texts blank-padded to the record length,
// NUL wherever nothing was written. Texts are given as Windows-1252 bytes.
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

class HostTest : public ProgramFolderTest {
 protected:
  void TearDown() override;

  // Loads a layer window whose LyrGrid has `rows` rows and `cols` columns and makes it the
  // window in use. It holds the tick Image1 and the blank Image2, the option boxes
  // MapImmediate, Docked and map_bounds, the button Cancel, the view map's control
  // MapDisplay, and the items Save_user_position and VQ_on_top; save_user_position_click
  // turns the item and gSaveUserPos over as the windows do.
  platform::controls::Form& loadLayerForm(int32_t rows, int32_t cols);
  platform::controls::FlexGrid& grid() const;

 private:
  std::unique_ptr<platform::controls::Form> form_;
};

}  // namespace tessaly::testing
