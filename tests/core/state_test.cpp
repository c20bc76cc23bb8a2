// The shared state's reset: every variable back to its starting value, objects released and
// the log closed.
#include "core/state.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/log.h"
#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "support/program_folder.h"

namespace tessaly::testing {
namespace {

class StateTest : public ProgramFolderTest {};

// Only an object to hold in gFSO, so its release can be watched.
class Dummy : public platform::Object {
 public:
  std::string className() const override { return "Dummy"; }
};

// Each variable is given a value unlike its starting one, including sizes that differ from the
// slot counts, so a reset that skipped any of them would be caught.
TEST_F(StateTest, ResetStateRestoresStartingValuesReleasesObjectsAndClosesTheLog) {
  auto fso = std::make_shared<Dummy>();
  state.gFSO = fso;
  state.gMapInfoMode = true;
  state.gMapWin = 12;
  state.gDockedHeight = 40000;
  state.gPaperUnits = "mm";
  state.gGroupNames[1000] = "G";
  state.gGroupExpanded.assign(3, true);
  state.gColNames.resize(200);
  state.gSelRows = {0, 4};
  state.gSelCount = 1;
  state.gOverrideStyle = platform::Variant("Pen (1,2,0)");
  openLog();
  ASSERT_TRUE(isLogOpen());
  const std::weak_ptr<platform::Object> released = fso;
  // After this reset state.gFSO is the only owner, so the weak pointer expires only if resetState
  // drops that reference.
  fso.reset();

  resetState();

  EXPECT_TRUE(released.expired());
  EXPECT_FALSE(isLogOpen());
  EXPECT_FALSE(state.gMapInfoMode);
  EXPECT_EQ(state.gMapWin, 0);
  EXPECT_EQ(state.gDockedHeight, 0);
  EXPECT_EQ(state.gPaperUnits, "");
  // The sized arrays come back at their slot counts, with each entry empty or false, rather than
  // emptied or left at 200 or 3.
  ASSERT_EQ(state.gGroupNames.size(), kGroupSlots);
  EXPECT_EQ(state.gGroupNames[1000], "");
  ASSERT_EQ(state.gGroupExpanded.size(), kGroupSlots);
  EXPECT_FALSE(state.gGroupExpanded[1]);
  EXPECT_EQ(state.gColNames.size(), kColumnSlots);
  EXPECT_TRUE(state.gSelRows.empty());
  EXPECT_EQ(state.gSelCount, 0);
  EXPECT_TRUE(state.gOverrideStyle.isEmpty());
  EXPECT_EQ(state.gLayerForm, nullptr);
}

// With no layer form attached, layerForm() throws the "object not set" error number; mapInfo()
// throws as well when none is attached.
TEST_F(StateTest, TheLayerWindowAndMapInfoAreMissingUntilAttached) {
  try {
    layerForm();
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::err::kObjectNotSet);
  }
  EXPECT_THROW(mapInfo(), platform::Error);
}

TEST_F(StateTest, TheLayerGridIsTheOneOfTheFormAsLoadedNow) {
  using namespace platform::controls;
  FormDesign design;
  design.name = "ztLayer";
  design.controls.push_back({Kind::FlexGrid, "LyrGrid", -1, "", 0, 0, 3000, 1000});
  Form first(design), second(design);
  first.load();
  second.load();
  state.gLayerForm = &first;
  // lyrGrid() looks the grid up through gLayerForm on each call. After a reload it returns the new
  // control, and after switching gLayerForm it returns the other form's grid.
  EXPECT_EQ(&lyrGrid(), &first.control<FlexGrid>("LyrGrid"));
  // A load makes the controls anew: the grid of the load before is gone.
  first.unload();
  first.load();
  EXPECT_EQ(&lyrGrid(), &first.control<FlexGrid>("LyrGrid"));
  state.gLayerForm = &second;
  EXPECT_EQ(&lyrGrid(), &second.control<FlexGrid>("LyrGrid"));
  // An unloaded form answers no member, the grid included.
  second.unload();
  try {
    lyrGrid();
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::err::kObjectUnloaded);
  }
  // Clears the pointer to a form that lives only inside this test, so nothing afterwards reaches
  // it once it is destroyed.
  state.gLayerForm = nullptr;
}

}  // namespace
}  // namespace tessaly::testing
