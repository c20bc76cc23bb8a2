// Map slots of the preferences file: what writemapprefs stores from the layer grid, what
// getmapprefs restores into it, and the limits of the slots (30 layers, 327 slots, record
// numbers up to 32767).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prefs_file.h"
#include "core/state.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/text.h"
#include "support/layer_window.h"
#include "support/record_bytes.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int32_t kUserInfoColMapInfo = 36;  // the "user info" column beside MapInfo
constexpr int32_t kUserInfoColMapX = 37;

struct StoredLayer {
  std::string name;
  std::string group;
  std::string userInfo;
};

class MapPrefsTest : public LayerWindowTest {
 protected:
  // A map's layer grid with these layer names in column 0, beside MapInfo (with the cosmetic
  // row) or for a MapX host.
  void showMap(const std::vector<std::string>& names, bool mapInfo = true) {
    const auto n = static_cast<int32_t>(names.size());
    state.gMapInfoMode = mapInfo;
    state.gGridKind = 1;
    state.gColCount = mapInfo ? 38 : 39;
    state.gLayerCount = n;
    loadLayerForm(n + (mapInfo ? 2 : 1), state.gColCount);
    if (mapInfo) grid().setTextMatrix(1, 0, "Cosmetic1");
    for (int32_t i = 1; i <= n; ++i) {
      grid().setTextMatrix(row(i), 0, names[i - 1]);
      state.gGroupExpanded[i] = true;
    }
  }
  int32_t row(int32_t layer) const { return state.gMapInfoMode ? layer + 1 : layer; }
  int32_t userInfoCol() const {
    return state.gMapInfoMode ? kUserInfoColMapInfo : kUserInfoColMapX;
  }
  std::string userInfo(int32_t layer) const { return grid().textMatrix(row(layer), userInfoCol()); }
  std::string group(int32_t layer) const { return grid().textMatrix(row(layer), 2); }

  // The bytes of slot `slot` holding these layers (names, groups and user info as given).
  static RecordBytes& slotBytes(RecordBytes& file, int32_t slot, const std::string& key,
                                const std::vector<StoredLayer>& layers) {
    file.text(slot * 100 + 1, key).integer(slot * 100 + 2, static_cast<int16_t>(layers.size()));
    for (size_t i = 0; i < layers.size(); ++i) {
      const int32_t record = slot * 100 + 10 + 3 * static_cast<int32_t>(i);
      file.text(record, layers[i].name)
          .text(record + 1, layers[i].group)
          .text(record + 2, layers[i].userInfo);
    }
    return file;
  }
};

TEST_F(MapPrefsTest, WritemapprefsStoresKeyCountAndThreeRecordsPerLayer) {
  showMap({"Roads", "Rivers", "Towns"});
  state.gGroupNames[1] = "Transport";
  state.gGroupNames[3] = "Places";
  grid().setTextMatrix(2, kUserInfoColMapInfo, "  C:\\eval\\roads.mb ");
  grid().setTextMatrix(4, kUserInfoColMapInfo, "Population");

  writemapprefs("Map1");

  RecordBytes expected(256);
  slotBytes(expected, 1, "Map1",
            {{"Roads", "Transport", "  C:\\eval\\roads.mb "},
             {"Rivers", "", ""},
             {"Towns", "Places", "Population"}});
  EXPECT_EQ(readBytes(prefsPath()), expected.bytes());
  EXPECT_EQ(state.gMapSlotCount, 1);
  EXPECT_EQ(state.gMapSlot, 0);
  EXPECT_EQ(state.gGroupNames[1], "");
  EXPECT_EQ(state.gGroupNames[3], "");
  EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(MapPrefsTest, GetmapprefsRestoresGroupsAndUserInfoAndFoldsEachGroupFromItsFirstRow) {
  RecordBytes file(256);
  slotBytes(file, 1, "Other", {{"Roads", "Wrong", "wrong"}});
  slotBytes(file, 2, "Map1",
            {{"Roads", "Transport", "  roads.mb "},
             {"Rail", "Transport", ""},
             {"Towns", "", "Population"},
             {"Lakes", "Water", ""},
             {"Rivers", "Water", ""},
             {"Coast", "Shore", ""}});
  writeBytes(prefsPath(), file.bytes());
  state.gMapSlotCount = 2;
  showMap({"Roads", "Rail", "Towns", "Lakes", "Rivers", "Coast"});
  state.gGroupExpanded[6] = false;  // already collapsed: no second fold
  getmapprefs("Map1");

  EXPECT_EQ(state.gMapKey, "Map1");
  EXPECT_EQ(state.gMapSlot, 2);
  EXPECT_EQ(group(1), "Transport");
  EXPECT_EQ(group(2), "Transport");
  EXPECT_EQ(group(3), "");
  EXPECT_EQ(group(5), "Water");
  EXPECT_EQ(state.gGroupNames[4], "Water");
  EXPECT_EQ(state.gGroupNames[6], "Shore");
  EXPECT_EQ(userInfo(1), "roads.mb");
  EXPECT_EQ(userInfo(3), "Population");
  EXPECT_EQ(grid().textMatrix(1, 2), "");  // the cosmetic row
  EXPECT_EQ(state.gClickX, static_cast<float>(grid().colWidth(0) + 10));
  EXPECT_EQ(state.gClickY, static_cast<float>(grid().rowHeight(0) + 10));
  // Each restored group collapsed under its first layer; the one already collapsed is not
  // folded a second time (that would expand it).
  for (const int32_t layer : {1, 2, 4, 5, 6}) EXPECT_FALSE(state.gGroupExpanded[layer]) << layer;
  EXPECT_TRUE(state.gGroupExpanded[3]);
  // Beside MapInfo row = layer + 1.
  EXPECT_GT(grid().rowHeight(2), 0);
  EXPECT_EQ(grid().rowHeight(3), 0);
  EXPECT_GT(grid().rowHeight(5), 0);
  EXPECT_EQ(grid().rowHeight(6), 0);
  EXPECT_THAT(logLines(), IsEmpty());
}

// The stored layers come back on the layers of their names (the k-th record of a name on the
// k-th layer of that name from the top), whatever the map's order and count now; the OK that
// follows writes the map's layers and keeps the records of the stored layers it does not show.
struct RestoreCase {
  const char* name;
  std::vector<StoredLayer> stored;
  std::vector<std::string> map;
  std::vector<std::string> groups;     // by layer, after getmapprefs
  std::vector<std::string> userInfos;  // by layer
  std::vector<StoredLayer> written;    // the slot after writemapprefs
};

class RestoreTest : public MapPrefsTest, public ::testing::WithParamInterface<RestoreCase> {};

const std::vector<StoredLayer> kThreeStored = {
    {"Roads", "Transport", "roads info"}, {"Rivers", "", "rivers info"}, {"Towns", "", "towns info"}};

TEST_P(RestoreTest, StoredLayersComeBackOnTheirLayersAndStayInTheSlot) {
  const RestoreCase& c = GetParam();
  RecordBytes file(256);
  slotBytes(file, 1, "Map1", c.stored);
  writeBytes(prefsPath(), file.bytes());
  state.gMapSlotCount = 1;
  showMap(c.map);

  getmapprefs("Map1");

  EXPECT_EQ(state.gMapSlot, 1);
  for (size_t i = 0; i < c.map.size(); ++i) {
    const auto layer = static_cast<int32_t>(i + 1);
    SCOPED_TRACE(layer);
    EXPECT_EQ(group(layer), c.groups[i]);
    EXPECT_EQ(state.gGroupNames[layer], c.groups[i]);
    EXPECT_EQ(userInfo(layer), c.userInfos[i]);
  }
  writemapprefs("Map1");
  RecordBytes expected(256);
  slotBytes(expected, 1, "Map1", c.written);
  EXPECT_EQ(readBytes(prefsPath()), expected.bytes());
  EXPECT_EQ(state.gMapSlotCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, RestoreTest,
    ::testing::Values(
        RestoreCase{"Reordered", kThreeStored, {"Rivers", "Towns", "Roads"},
                    {"", "", "Transport"}, {"rivers info", "towns info", "roads info"},
                    {{"Rivers", "", "rivers info"}, {"Towns", "", "towns info"},
                     {"Roads", "Transport", "roads info"}}},
        RestoreCase{"OneAdded", kThreeStored, {"Lakes", "Roads", "Rivers", "Towns"},
                    {"", "Transport", "", ""}, {"", "roads info", "rivers info", "towns info"},
                    {{"Lakes", "", ""}, {"Roads", "Transport", "roads info"},
                     {"Rivers", "", "rivers info"}, {"Towns", "", "towns info"}}},
        // Rivers is not in the map now: its record stays, after the map's layers.
        RestoreCase{"OneGoneInMapInfo", kThreeStored, {"Towns", "Roads"}, {"", "Transport"},
                    {"towns info", "roads info"},
                    {{"Towns", "", "towns info"}, {"Roads", "Transport", "roads info"},
                     {"Rivers", "", "rivers info"}}},
        RestoreCase{"SameNames",
                    {{"Roads", "A", "first"}, {"Rivers", "", ""}, {"Roads", "B", "second"}},
                    {"Roads", "Rivers", "Roads"}, {"A", "", "B"}, {"first", "", "second"},
                    {{"Roads", "A", "first"}, {"Rivers", "", ""}, {"Roads", "B", "second"}}},
        RestoreCase{"SameNamesOneGone",
                    {{"Roads", "A", "first"}, {"Rivers", "", ""}, {"Roads", "B", "second"}},
                    {"Rivers", "Roads"}, {"", "A"}, {"", "first"},
                    {{"Rivers", "", ""}, {"Roads", "A", "first"}, {"Roads", "B", "second"}}},
        // Names the file's code page lacks are told apart after a reorder.
        RestoreCase{"CyrillicNamesReordered",
                    {{"\x01%D0%94%D0%BE%D1%80%D0%BE%D0%B3%D0%B8", "Fond", "roads"},
                     {"\x01%D0%A0%D0%B5%D0%BA%D0%B8", "", "rivers"}},
                    {"\u0420\u0435\u043a\u0438", "\u0414\u043e\u0440\u043e\u0433\u0438"},
                    {"", "Fond"}, {"rivers", "roads"},
                    {{"\x01%D0%A0%D0%B5%D0%BA%D0%B8", "", "rivers"},
                     {"\x01%D0%94%D0%BE%D1%80%D0%BE%D0%B3%D0%B8", "Fond", "roads"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A layer the user removed in the grid takes its record with it; a layer MapInfo removed
// keeps it.
TEST_F(MapPrefsTest, ALayerTheUserRemovedLosesItsRecord) {
  RecordBytes file(256);
  slotBytes(file, 1, "Map1", kThreeStored);
  writeBytes(prefsPath(), file.bytes());
  state.gMapSlotCount = 1;
  showMap({"Roads", "Rivers"});
  getmapprefs("Map1");
  // Rivers removed in the grid: the grid shows Roads alone, with what it kept for it.
  state.gLayersRemoved.push_back("Rivers");
  showMap({"Roads"});
  grid().setTextMatrix(row(1), userInfoCol(), "roads info");

  writemapprefs("Map1");

  // The slot's third record stays in the file, past the count, read by nobody.
  RecordBytes expected(256);
  slotBytes(expected, 1, "Map1", kThreeStored);
  slotBytes(expected, 1, "Map1", {{"Roads", "Transport", "roads info"}, {"Towns", "", "towns info"}});
  EXPECT_EQ(readBytes(prefsPath()), expected.bytes());
}

TEST_F(MapPrefsTest, KeysMatchWithCaseAndOnlyOnTheLayerGrid) {
  RecordBytes file(256);
  slotBytes(file, 1, "Map1", {{"Roads", "Transport", ""}});
  writeBytes(prefsPath(), file.bytes());
  state.gMapSlotCount = 1;
  showMap({"Roads"});

  getmapprefs("MAP1");
  EXPECT_EQ(state.gMapSlot, 0);

  state.gGridKind = 3;
  getmapprefs("Map1");
  EXPECT_EQ(state.gMapSlot, 1);
  EXPECT_EQ(group(1), "");

  state.gGroupNames[1] = "kept";
  writemapprefs("Map1");
  EXPECT_EQ(readBytes(prefsPath()), file.bytes());
  EXPECT_EQ(state.gGroupNames[1], "kept");
}

TEST_F(MapPrefsTest, WritemapprefsWithAnEmptyKeyKeepsTheStoredSlot) {
  RecordBytes file(256);
  slotBytes(file, 1, "Map1", {{"Roads", "Transport", "info"}});
  writeBytes(prefsPath(), file.bytes());
  state.gMapSlotCount = 1;
  showMap({"Roads"});
  getmapprefs("Map1");
  ASSERT_EQ(state.gMapSlot, 1);

  // The edited window was closed: its title, and so the key, is empty.
  writemapprefs("");

  EXPECT_EQ(readBytes(prefsPath()), file.bytes());
  EXPECT_EQ(state.gMapSlotCount, 1);
  EXPECT_EQ(state.gGroupNames[1], "");
  EXPECT_THAT(logLines(), IsEmpty());
}

// A slot holds 30 layers: a map of more keeps the records of those with a group or user info.
TEST_F(MapPrefsTest, AMapOfMoreThan30LayersKeepsItsLayersWithAGroupOrUserInfo) {
  std::vector<std::string> names;
  for (int i = 1; i <= 31; ++i) names.push_back("Layer" + std::to_string(i));
  showMap(names);
  state.gGroupNames[2] = "G";
  grid().setTextMatrix(row(31), userInfoCol(), "last");

  writemapprefs("Big");
  RecordBytes expected(256);
  slotBytes(expected, 1, "Big", {{"Layer2", "G", ""}, {"Layer31", "", "last"}});
  EXPECT_EQ(readBytes(prefsPath()), expected.bytes());

  state.gMapSlot = 0;
  state.gGroupNames[2] = "";
  grid().setTextMatrix(row(31), userInfoCol(), "");
  getmapprefs("Big");
  EXPECT_EQ(state.gMapSlot, 1);
  EXPECT_EQ(group(2), "G");
  EXPECT_EQ(userInfo(31), "last");
  EXPECT_THAT(logLines(), IsEmpty());
}

// A MapX host's grid has no cosmetic row: n layers fill n + 1 rows, and its maps keep their
// groups and user info as MapInfo's do.
TEST_F(MapPrefsTest, AMapXHostKeepsGroupsAndUserInfo) {
  showMap({"States", "Cities"}, false);
  state.gGroupNames[1] = "Admin";
  state.gGroupNames[2] = "Admin";
  grid().setTextMatrix(2, kUserInfoColMapX, "%LAYERNAME%");
  writemapprefs("USA");

  RecordBytes expected(256);
  slotBytes(expected, 1, "USA", {{"States", "Admin", ""}, {"Cities", "Admin", "%LAYERNAME%"}});
  EXPECT_EQ(readBytes(prefsPath()), expected.bytes());

  grid().setTextMatrix(2, kUserInfoColMapX, "");
  getmapprefs("USA");
  EXPECT_EQ(group(1), "Admin");
  EXPECT_EQ(group(2), "Admin");
  EXPECT_EQ(userInfo(2), "%LAYERNAME%");
}

TEST_F(MapPrefsTest, SlotsOnlyGrowAndAMapRewritesItsOwnSlot) {
  showMap({"Roads"});
  state.gGroupNames[1] = "A";
  writemapprefs("MapA");
  state.gGroupNames[1] = "B";
  writemapprefs("MapB");
  EXPECT_EQ(state.gMapSlotCount, 2);

  getmapprefs("MapA");
  EXPECT_EQ(state.gMapSlot, 1);
  EXPECT_EQ(group(1), "A");
  state.gGroupNames[1] = "A2";
  writemapprefs("MapA");
  EXPECT_EQ(state.gMapSlotCount, 2);

  RecordBytes expected(256);
  slotBytes(expected, 1, "MapA", {{"Roads", "A2", ""}});
  slotBytes(expected, 2, "MapB", {{"Roads", "B", ""}});
  EXPECT_EQ(readBytes(prefsPath()), expected.bytes());
}

// Record numbers are 16-bit: slot 327 is the last, and it holds 19 layers; a slot that would
// need a record above 32767 is refused whole and logged, and the slot count does not move.
struct SlotLimitCase {
  const char* name;
  int16_t slotCount;
  int32_t layers;
  bool stored;
};

class SlotLimitTest : public MapPrefsTest, public ::testing::WithParamInterface<SlotLimitCase> {};

TEST_P(SlotLimitTest, SlotsBeyondRecord32767AreRefusedAndLogged) {
  const SlotLimitCase& c = GetParam();
  std::vector<std::string> names;
  for (int32_t i = 1; i <= c.layers; ++i) names.push_back("L" + std::to_string(i));
  showMap(names);
  state.gMapSlotCount = c.slotCount;

  writemapprefs("Map");

  const std::string bytes = readBytes(prefsPath());
  if (c.stored) {
    EXPECT_EQ(state.gMapSlotCount, c.slotCount + 1);
    const size_t key = static_cast<size_t>(c.slotCount + 1) * 100 * 256;
    EXPECT_EQ(bytes.substr(key, 4), "Map ");
    EXPECT_THAT(logLines(), IsEmpty());
  } else {
    EXPECT_EQ(state.gMapSlotCount, c.slotCount);
    EXPECT_EQ(bytes, "");
    EXPECT_THAT(logLines(), ElementsAre("\"Error from writemapprefs Overflow\""));
  }
}

INSTANTIATE_TEST_SUITE_P(Slots, SlotLimitTest,
                         ::testing::Values(SlotLimitCase{"Slot327With19Layers", 326, 19, true},
                                           SlotLimitCase{"Slot327With20Layers", 326, 20, false},
                                           SlotLimitCase{"Slot327KeyAndCountOf31Layers", 326, 31,
                                                         true},
                                           SlotLimitCase{"Slot328", 327, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapPrefsTest, ASlotCountBeyondTheFileIsRefusedAndLoggedWhenRead) {
  showMap({"Roads"});
  state.gMapSlotCount = 400;  // as a damaged file may give it
  getmapprefs("Unknown");
  EXPECT_EQ(state.gMapSlot, 0);
  EXPECT_THAT(logLines(), ElementsAre("\"Error from getmapprefs Overflow\""));
}

// A slot count the file cannot hold, as a damaged file gives it, is read as none: the map's
// groups go to the first slot and come back at the next start.
class DamagedSlotCountTest : public MapPrefsTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(DamagedSlotCountTest, AMapsGroupsAreSavedAndReadBack) {
  RecordBytes file(256);
  file.integer(9, GetParam());
  slotBytes(file, 1, "Old", {{"Lakes", "Water", ""}});
  writeBytes(prefsPath(), file.bytes());
  getotherprefs();
  showMap({"Roads", "Rivers"});
  getmapprefs("Map1");
  state.gGroupNames[1] = "Transport";
  state.gGroupNames[2] = "Transport";
  writemapprefs("Map1");
  writeprefs();

  // The next start.
  state.gMapSlotCount = GetParam();
  state.gMapSlot = 0;
  showMap({"Roads", "Rivers"});
  getotherprefs();
  getmapprefs("Map1");

  EXPECT_EQ(state.gMapSlotCount, 1);
  EXPECT_EQ(state.gMapSlot, 1);
  EXPECT_EQ(group(1), "Transport");
  EXPECT_EQ(group(2), "Transport");
  EXPECT_THAT(logLines(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Counts, DamagedSlotCountTest, ::testing::Values(-1, -32768, 328, 400),
                         [](const auto& info) {
                           const int16_t count = info.param;
                           return count < 0 ? "Minus" + std::to_string(-int32_t{count})
                                            : std::to_string(count);
                         });

// The groups of a map whose title the file cannot hold as it is come back in the next
// session: a title with characters outside Windows-1252, the automatic title of 20 layers
// (443 characters, over a record's 256), bytes that are no UTF-8 (a title read from a
// workspace in another charset); in TessalyX's 100-byte records a title of 150. Each later OK
// replaces the map's record instead of adding one.
struct StoredTitleCase {
  const char* name;
  std::string title;
  int32_t layers;
  bool earlier = false;
};

class StoredTitleTest : public MapPrefsTest, public ::testing::WithParamInterface<StoredTitleCase> {
 protected:
  static std::vector<std::string> layerNames(int32_t n) {
    std::vector<std::string> names;
    for (int32_t i = 1; i <= n; ++i)
      names.push_back("Regional_boundaries" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return names;
  }
};

std::string automaticTitle(int32_t layers) {
  std::string title;
  for (int32_t i = 1; i <= layers; ++i)
    title += (i > 1 ? "," : "") + std::string("Regional_boundaries") + (i < 10 ? "0" : "") +
             std::to_string(i);
  return title + " Map";
}

TEST_P(StoredTitleTest, GroupsComeBackInTheNextSessionAndTheRecordIsReplaced) {
  const StoredTitleCase& c = GetParam();
  if (c.earlier) platform::App::setBuild(platform::Build::TessalyX);
  const std::vector<std::string> names = layerNames(c.layers);
  // A MapX host's map: no other map can share its record.
  for (int session = 1; session <= 3; ++session) {
    SCOPED_TRACE(session);
    state.gMapSlot = 0;
    state.gMapSlotCount = 0;
    getotherprefs();
    showMap(names, false);
    getmapprefs(c.title);
    if (session > 1) {
      EXPECT_EQ(state.gMapSlot, 1);
      EXPECT_EQ(group(1), "Group 2");
      EXPECT_EQ(group(2), "Group 2");
      EXPECT_EQ(group(3), "");
    }
    state.gGroupNames[1] = "Group 2";
    state.gGroupNames[2] = "Group 2";
    writemapprefs(c.title);
    writeprefs();
    EXPECT_EQ(state.gMapSlotCount, 1);
  }
  // (The fold of a restored group needs a MapX map, which this grid has none of.)
  for (const std::string& line : logLines()) EXPECT_EQ(line.find("prefs"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, StoredTitleTest,
    ::testing::Values(StoredTitleCase{"OutsideWindows1252",
                                      "\u0141\u00f3d\u017a,\u015awiat Map", 3},
                      StoredTitleCase{"Automatic20Layers", automaticTitle(20), 20},
                      StoredTitleCase{"Over256Bytes", std::string(300, 't'), 3},
                      StoredTitleCase{"NoUtf8", "\xC9tats Map", 3},
                      StoredTitleCase{"TessalyX150", std::string(150, 't'), 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two texts never share a stored form; a text the file holds as it is is its own form, so the
// records written so far are found again.
TEST(StoredKey, IsTheTextWhenTheFileHoldsItAndUniqueOtherwise) {
  EXPECT_EQ(storedKey("\u00c9tats Map"), "\u00c9tats Map");
  EXPECT_EQ(storedKey("Map1"), "Map1");
  EXPECT_EQ(storedKey("\u041a\u0430\u0440\u0442\u0430"), "\x01%D0%9A%D0%B0%D1%80%D1%82%D0%B0");
  const std::string longTitle(300, 't');
  const std::vector<std::string> texts = {
      "\u041a\u0430\u0440\u0442\u0430",  // Карта
      "\u0413\u043e\u0440\u043e\u0434",  // Город
      "?????",
      "Map1",
      "Map1 ",
      " Map1",
      "\x01Map1",
      "\x01%4D%61%70%31",
      "\u0141\u00f3d\u017a,\u015awiat Map",
      "?\u00f3d?,?wiat Map",
      longTitle,
      longTitle + "u",
      std::string(250, 'a') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
      std::string(250, 'a') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
      "\xC9tats Map",
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const std::string key = storedKey(texts[i]);
    // What a record gives back of the key is the key.
    EXPECT_EQ(trimRight(platform::ansiToUtf8(platform::utf8ToAnsi(key))), key);
    EXPECT_LE(platform::utf8ToAnsi(key).size(), 256U);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(key, storedKey(texts[j])) << texts[j];
  }
}

// Two maps whose titles differ never share a slot, however little of them the file's code page
// holds: groups set on one are not shown on the other, and each keeps its own.
TEST_F(MapPrefsTest, MapsWhoseTitlesDifferNeverShareASlot) {
  const std::string karta = "\u041a\u0430\u0440\u0442\u0430";
  const std::string gorod = "\u0413\u043e\u0440\u043e\u0434";
  showMap({"Roads"});
  getmapprefs(karta);
  state.gGroupNames[1] = "Fond";
  writemapprefs(karta);

  showMap({"Roads"});
  getmapprefs(gorod);
  EXPECT_EQ(state.gMapSlot, 0);
  EXPECT_EQ(group(1), "");
  state.gGroupNames[1] = "Other";
  writemapprefs(gorod);
  EXPECT_EQ(state.gMapSlotCount, 2);

  showMap({"Roads"});
  getmapprefs(karta);
  EXPECT_EQ(state.gMapSlot, 1);
  EXPECT_EQ(group(1), "Fond");
}

TEST_F(MapPrefsTest, TessalyXSlotsUse100ByteRecords) {
  platform::App::setBuild(platform::Build::TessalyX);
  showMap({"Roads"});
  state.gGroupNames[1] = "Transport";
  writemapprefs("Map1");
  RecordBytes expected(100);
  slotBytes(expected, 1, "Map1", {{"Roads", "Transport", ""}});
  EXPECT_EQ(readBytes(prefsPath()), expected.bytes());
}

}  // namespace
}  // namespace tessaly::testing
