// The layer grid beside the simulated MapInfo: the sample tables mapped in window 4101 of a
// session in the program folder, and the program's MapInfo property objects and a companion
// fake bound to that map as the layer grid's.
#pragma once

#include <filesystem>
#include <memory>

#include "grid_test.h"
#include "core/state.h"
#include "map_fakes.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/mi_props_label.h"
#include "platform/app.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"
#include "support/sample_map.h"

namespace tessaly::testing {

class SampleMapGridTest : public GridTest {
 protected:
  static constexpr int32_t kSampleMapWindow = 4101;

  // Starts the session (its Info window open when asked), maps the sample tables and binds
  // the program to the map: three layers, grid kind 1.
  void startSampleMap(bool infoOpen = false) {
    standins::mapinfo::SessionConfig config;
    config.startFolder = folder();
    config.tempRoot = folder();
    config.infoOpenAtStart = infoOpen;
    openSession(config);
    openSampleTables(session(), folder());
    state.gMapInfo = session().application();
    state.gMapInfoMode = true;
    state.gProps = miProps;
    state.gLayer = miProps;
    state.gLabelProps = miLabels;
    state.gMapper = miMapper;
    state.gMBApp = companion;
    state.gMBGlobals = companion->globals;
    state.gGridKind = 1;
    state.gMapWin = kSampleMapWindow;
    state.gOrigWin = kSampleMapWindow;
    state.gLayerCount = 3;
  }

  std::shared_ptr<MIProps> miProps = std::make_shared<MIProps>();
  std::shared_ptr<MIPropsLabelProps> miLabels = std::make_shared<MIPropsLabelProps>();
  std::shared_ptr<Mapper> miMapper = std::make_shared<Mapper>();
  std::shared_ptr<FakeCompanion> companion = std::make_shared<FakeCompanion>();
};

}  // namespace tessaly::testing
