// A test's own program folder with a small layer window in use: LyrGrid and the controls the
// option and picture procedures reach.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "support/program_folder.h"

namespace tessaly::testing {

class LayerWindowTest : public ProgramFolderTest {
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
