// The grid tests' shared set-up and scripted property objects.
#include "grid_test.h"

#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/map_control.h"
#include "platform/text.h"
#include "resources/pictures.h"
#include "standins/mapx/install.h"

namespace tessaly::testing {

using namespace platform::controls;

// Answers only three members, matched case-insensitively, and raises member-not-supported for any
// other name or argument count.
platform::Variant FakeMapper::get(std::string_view member,
                                  std::span<const platform::Variant> args) {
  if (platform::iequals(member, "mapunit")) {
    // Both this path and mapUnit() bump unitReads, so a test can count unit reads whichever host
    // path made them.
    ++unitReads;
    return platform::Variant(mapInfoUnit);
  }
  if (platform::iequals(member, "wintype") && args.size() == 1)
    return platform::Variant(int16_t{1});  // every window a map
  // True only when the one argument equals mappableTable; with mappableTable 3, an argument of 3
  // gives true and 4 gives false.
  if (platform::iequals(member, "TableMappable") && args.size() == 1)
    return platform::Variant(args[0].toLong() == mappableTable);
  platform::raise(platform::err::kMemberNotSupported);
}

// Returns mapXUnit rather than mapInfoUnit; it still bumps unitReads from a const method, so that
// counter must be mutable.
int32_t FakeMapper::mapUnit() const {
  ++unitReads;
  return mapXUnit;
}

platform::Variant FakeProps::get(std::string_view member, std::span<const platform::Variant> args) {
  // The table members take the column first and the table last, as MapInfo's do.
  if (platform::iequals(member, "FieldCount") && args.size() == 1 && args[0].toLong() == tableId)
    return platform::Variant(static_cast<int16_t>(fields.size()));
  // Both members need exactly two arguments, with the second equal to tableId; a different table
  // falls through to the unsupported-member error.
  if ((platform::iequals(member, "colname") || platform::iequals(member, "ColType")) &&
      args.size() == 2 && args[1].toLong() == tableId) {
    const int32_t col = args[0].toLong();
    // Columns are 1-based: with two fields, 0 or 3 raise subscript-out-of-range and 2 reads
    // fields[1].
    if (col < 1 || col > static_cast<int32_t>(fields.size()))
      platform::raise(platform::err::kSubscriptOutOfRange);
    const Field& field = fields[static_cast<size_t>(col - 1)];
    return platform::Variant(platform::iequals(member, "colname") ? field.name : field.type);
  }
  // The answer depends on state.gCurLayer at call time, so the caller must select the layer first.
  if (platform::iequals(member, "overridestyleOrig") && args.empty())
    return platform::Variant(userOverrides.contains(state.gCurLayer));
  // The layer number goes into the style text so a test can tell which layer was read; layer 3
  // gives "Brush (2,255,0) layer 3".
  if (platform::iequals(member, "StyleOrig") && args.empty())
    return platform::Variant("Brush (2,255,0) layer " + std::to_string(state.gCurLayer));
  platform::raise(platform::err::kMemberNotSupported);
}

void FakeProps::setOverrideStyle(bool on) {
  // Only switching on is recorded; calls with false leave no trace.
  if (on) overridesSet.push_back(state.gCurLayer);
}

// Builds the form design, loads and shows it, and only then publishes it through state.gLayerForm.
void GridTest::SetUp() {
  ProgramFolderTest::SetUp();

  FormDesign d;
  d.name = "ztLayerGridTest";
  d.width = 16000;
  d.height = 6000;
  d.controls.push_back(
      ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", kGridLeft, kGridTop, 12000, 3000}
          .with("Rows", platform::Variant(int32_t{2}))
          .with("Cols", platform::Variant(int32_t{2})));
  for (ControlDesign& holder : pictureHolderDesigns()) d.controls.push_back(std::move(holder));
  // The picture boxes MapInfo's sample window and dialogs are parented to.
  d.controls.push_back(ControlDesign{Kind::PictureBox, "MapInfoFrame", -1, "", 0, 0, 600, 600});
  d.controls.push_back(ControlDesign{Kind::PictureBox, "MapInfoframe2", -1, "", 0, 0, 600, 600});
  // The view map of a MapX host; it holds a map only while the MapX stand-in is installed.
  d.controls.push_back(ControlDesign{Kind::MapControl, "MapDisplay", -1, "", 0, 0, 3000, 3000});
  // The open dialog of a MapX host's layer insert.
  d.controls.push_back(ControlDesign{Kind::CommonDialog, "CommonDialog1", -1, "", 0, 0, 480, 480});
  // The bounds overlay's switch.
  d.controls.push_back(ControlDesign{Kind::CheckBox, "map_bounds", -1, "", 0, 0, 975, 240});
  d.menus.push_back(MenuDesign{"Options",
                               "Options",
                               false,
                               true,
                               false,
                               {MenuDesign{"Expand_Row", "Expand row height to fit", true}}});
  form_ = std::make_unique<Form>(d);
  // Registered before load() so the pictures are in place if load() raises Form_Load.
  form_->on("Form_Load", [this] { loadResourcePictures(*form_); });
  form_->load();
  form_->show();
  state.gLayerForm = form_.get();
}

void GridTest::TearDown() {
  // Cleared before the form is unloaded so shared state never points at a destroyed form.
  state.gLayerForm = nullptr;
  if (form_) {
    form_->unload();
    form_.reset();
  }
  ProgramFolderTest::TearDown();
}

// Differs from forMapX only by turning on gMapInfoMode and gImmediate; forMapX leaves gImmediate
// unchanged.
void GridTest::besideMapInfo() {
  state.gMapInfoMode = true;
  state.gImmediate = true;
  state.gMapper = mapper;
  state.gProps = props;
  state.gGridKind = 1;
}

void GridTest::forMapX() {
  state.gMapInfoMode = false;
  state.gMapper = mapper;
  state.gProps = props;
  state.gGridKind = 1;
}

FlexGrid& GridTest::grid() const {
  return form_->control<FlexGrid>("LyrGrid");
}

Control& GridTest::holder(std::string_view name, int32_t index) const {
  return form_->control<Control>(name, index);
}

void MapXViewTest::SetUp() {
  platform::resetObjectTables();
  standins::mapx::install();
  GridTest::SetUp();
  forMapX();
  view = std::dynamic_pointer_cast<platform::mapx::Map>(
      form().control<platform::controls::MapControl>("MapDisplay").map());
  ASSERT_TRUE(view);
}

void MapXViewTest::TearDown() {
  view.reset();
  GridTest::TearDown();
  standins::mapx::uninstall();
}

void MapXViewTest::addSampleLayers() {
  // Each table is added at count()+1, keeping States, Roads, Cities in order; on an empty view
  // gLayerCount ends at 3.
  for (const char* table : {"States", "Roads", "Cities"})
    view->layers()->add(
        (std::filesystem::path(TESSALY_SAMPLE_DIR) / (std::string(table) + ".tab")).string(),
        view->layers()->count() + 1);
  state.gLayerCount = view->layers()->count();
}

}  // namespace tessaly::testing
