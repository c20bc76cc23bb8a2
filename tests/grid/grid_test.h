// Shared set-up of the grid tests: the test's own program folder and fresh shared state, a
// small layer window (LyrGrid below the glyph band, every picture holder filled with the
// program's pictures, the Expand_Row item) and property objects that answer what a test
// scripts for the map and the browsed table.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/mapx.h"
#include "support/program_folder.h"

namespace tessaly::testing {

// The map: its unit as MapInfo names it (late bound "mapunit") or as a MapX code, and whether
// table `mappableTable` is mappable. Counts the unit reads.
class FakeMapper final : public platform::mapx::MapProps {
 public:
  std::string mapInfoUnit = "km";
  int32_t mapXUnit = platform::mapx::kUnitKilometer;
  int32_t mappableTable = 0;
  mutable int32_t unitReads = 0;

  std::string className() const override { return "Mapper"; }
  platform::Variant get(std::string_view member,
                        std::span<const platform::Variant> args = {}) override;
  double zoom() const override { return 1; }
  void setZoom(double) override {}
  double centerX() const override { return 0; }
  void setCenterX(double) override {}
  double centerY() const override { return 0; }
  void setCenterY(double) override {}
  int32_t mapUnit() const override;
  void setMapUnit(int32_t) override {}
};

// A layer property object that answers every typed member with a fixed value and ignores
// every write; fakes override what their tests look at.
class QuietLayerProps : public platform::mapx::LayerProps {
 public:
  std::string className() const override { return "MIProps"; }
  std::string name() const override { return {}; }
  int32_t type() const override { return 0; }
  std::string fileSpec() const override { return {}; }
  bool visible() const override { return true; }
  void setVisible(bool) override {}
  bool selectable() const override { return true; }
  void setSelectable(bool) override {}
  bool editable() const override { return false; }
  void setEditable(bool) override {}
  bool showNodes() const override { return false; }
  void setShowNodes(bool) override {}
  bool showLineDirection() const override { return false; }
  void setShowLineDirection(bool) override {}
  bool showCentroids() const override { return false; }
  void setShowCentroids(bool) override {}
  bool autoLabel() const override { return false; }
  void setAutoLabel(bool) override {}
  bool zoomLayer() const override { return false; }
  void setZoomLayer(bool) override {}
  double zoomMin() const override { return 0; }
  void setZoomMin(double) override {}
  double zoomMax() const override { return 0; }
  void setZoomMax(double) override {}
  bool overrideStyle() const override { return false; }
  void setOverrideStyle(bool) override {}
  void setStyle(const platform::mapx::StyleProps&) override {}

 protected:
  std::shared_ptr<platform::mapx::StyleProps> styleProps() const override { return nullptr; }
  std::shared_ptr<platform::mapx::LabelProps> labelProps() const override { return nullptr; }
};

// The layer and table property object: the fields of table `tableId` (name and type text),
// and the user's layers whose override style is on.
class FakeProps final : public QuietLayerProps {
 public:
  struct Field {
    std::string name;
    std::string type;
  };
  int32_t tableId = 0;
  std::vector<Field> fields;
  std::set<int32_t> userOverrides;    // layers of the user's window with an override style
  std::vector<int32_t> overridesSet;  // gCurLayer at each overridestyle = True

  platform::Variant get(std::string_view member,
                        std::span<const platform::Variant> args = {}) override;
  void setOverrideStyle(bool on) override;
};

class GridTest : public ProgramFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host: beside MapInfo (38 columns) or a MapX host (39), with the fake map and props.
  void besideMapInfo();
  void forMapX();

  platform::controls::Form& form() const { return *form_; }
  platform::controls::FlexGrid& grid() const;
  platform::controls::Control& holder(std::string_view name, int32_t index = -1) const;

  std::shared_ptr<FakeMapper> mapper = std::make_shared<FakeMapper>();
  std::shared_ptr<FakeProps> props = std::make_shared<FakeProps>();

  static constexpr int32_t kGridLeft = 600;
  static constexpr int32_t kGridTop = 900;

 private:
  std::unique_ptr<platform::controls::Form> form_;
};

// A MapX host: the stand-in MapX installed, the grid set up for it, and the window's view map
// (`MapDisplay`), empty until a test adds layers; the tear-down uninstalls MapX again.
class MapXViewTest : public GridTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // States, Roads and Cities from the sample tables, as layers 1 to 3 of the view map.
  void addSampleLayers();

  std::shared_ptr<platform::mapx::Map> view;
};

}  // namespace tessaly::testing
