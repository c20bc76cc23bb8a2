// The tree of the docked window built from the simulated MapInfo with the sample map: window
// nodes with their layers, the tables, the applications root and the catalog roots in order;
// and the small shared procedures that name window types and tell user tables apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/state.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/picture.h"
#include "platform/controls/treeview.h"
#include "windows/services.h"
#include "windows_test.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;

TEST(TreeNames, WindowTypesNameTheirIcons) {
  const std::pair<int16_t, const char*> cases[] = {
      {1, "Mapper"},    {2, "Browser"},   {3, "Layout"}, {4, "Graph"}, {27, "Legend"},
      {28, "PrismMap"}, {1009, "Legend"}, {0, ""},       {5, ""}};
  for (const auto& [type, name] : cases) EXPECT_EQ(wintypename(type), name) << type;
}

TEST(TreeNames, ProgramTablesAreNoUserTables) {
  EXPECT_FALSE(IsUserTable(""));
  EXPECT_FALSE(IsUserTable("~vqstyle"));
  EXPECT_FALSE(IsUserTable("~VQBounds"));
  EXPECT_TRUE(IsUserTable("vqTableClass"));
  EXPECT_TRUE(IsUserTable("States"));
}

class TreeTest : public DockedWindowTest {
 protected:
  // The tree icons are given here, one blank picture a key, so that every node can show one.
  void giveIcons() {
    auto& images = ztLayerDocked().control<ImageList>("ImageList1").listImages();
    for (const char* key : {"Mapper",
                            "1workspace",
                            "Browser",
                            "Graph",
                            "Table",
                            "TableOpen",
                            "Tables",
                            "Workspace",
                            "Catalog",
                            "Appcat",
                            "Layout",
                            "Appactive",
                            "Layer",
                            "Legend",
                            "Frame",
                            "TableMeta",
                            "PrismMap",
                            "Table_notavail",
                            "TableMeta_notavail",
                            "Symcat"}) {
      try {
        images.add(key, platform::makePicture(16, 16, std::vector<uint32_t>(256)));
      } catch (const std::exception&) {
        // The resources already gave this one.
      }
    }
  }
  std::vector<std::string> keys(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (const Node* n : nodes) out.push_back(n->key());
    return out;
  }
};

TEST_F(TreeTest, SampleSessionListsTheMapItsLayersTablesAndCatalogRoots) {
  startMapInfo();
  platform::headlessLoop().enqueueAction("the tree is rebuilt", [&] {
    giveIcons();
    buildtree();
    auto& tv = ztLayerDocked().control<TreeView>("TV1");
    const auto& roots = tv.nodes().roots();
    ASSERT_FALSE(roots.empty());
    const std::string mapKey = "K" + std::to_string(state.gOrigWin);
    std::vector<std::string> want = {mapKey,    "Appactive", "Tables", "Sep",
                                     "Catalog", "Workspace", "Appcat", "Symcat"};
    EXPECT_EQ(keys(roots), want);
    const Node& map = tv.nodes().item(platform::Variant(mapKey));
    EXPECT_EQ(map.image(), "Mapper");
    EXPECT_EQ(map.tag(), "");
    // The cosmetic layer and the three layers, keys by the window's position.
    ASSERT_EQ(map.children(), 4);
    EXPECT_EQ(map.childNodes()[1]->key(), " 1-States");
    EXPECT_EQ(map.childNodes()[3]->text(), "Cities");
    EXPECT_EQ(map.childNodes()[3]->image(), "Layer");
    // The user's tables only, with their paths; the program's ~vq tables are left out.
    const Node& tables = tv.nodes().item(platform::Variant("Tables"));
    ASSERT_EQ(tables.children(), 3);
    for (const Node* t : tables.childNodes()) {
      EXPECT_EQ(t->key().front(), 'T');
      EXPECT_NE(t->tag().find(t->text()), std::string::npos) << t->tag();
    }
    EXPECT_EQ(tv.nodes().item(platform::Variant("Sep")).text(), "________________");
    EXPECT_EQ(tv.nodes().item(platform::Variant("Symcat")).children(), 0);
    EXPECT_EQ(state.gNumTables, 5);  // the sample tables and the program's two working tables

    std::string key = "Tables";
    EXPECT_TRUE(IsNode(key));
    EXPECT_EQ(tv.nodes().item(platform::Variant(state.gNodeIndex)).key(), "Tables");
    key = "tables";
    EXPECT_FALSE(IsNode(key));
    EXPECT_EQ(state.gNodeIndex, 0);
    ztLayerDocked().hide();
  });
  companion().startProgram();
}

// A map holding one table three times names the second and third layers with the suffixes
// "( 2)" and "( 3)", in their texts and unique keys; a read-only table's node is grey.
TEST_F(TreeTest, ALayerNamedTwiceGetsASuffixAndAReadOnlyTableIsGrey) {
  startMapInfo();
  platform::headlessLoop().enqueueAction("the tree is rebuilt", [&] {
    giveIcons();
    const std::string window = std::to_string(state.gOrigWin);
    session().doStatements("Add Map Window " + window + " Layer Cities");
    session().doStatements("Add Map Window " + window + " Layer Cities");
    session().doStatements("Set Table States ReadOnly");
    buildtree();
    auto& tv = ztLayerDocked().control<TreeView>("TV1");
    const Node& map = tv.nodes().item(platform::Variant("K" + window));
    std::vector<std::string> texts, cityKeys;
    for (const Node* layer : map.childNodes()) {
      texts.push_back(layer->text());
      if (layer->text().starts_with("Cities")) cityKeys.push_back(layer->key());
    }
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Cities"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Cities( 2)"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Cities( 3)"), 1);
    EXPECT_EQ(std::set<std::string>(cityKeys.begin(), cityKeys.end()).size(), 3u);
    EXPECT_NE(std::find(cityKeys.begin(), cityKeys.end(), " 1-Cities( 2)"), cityKeys.end());
    for (const Node* table : tv.nodes().item(platform::Variant("Tables")).childNodes())
      EXPECT_EQ(table->backColor(),
                table->text() == "States" ? static_cast<int32_t>(0x80000004u) : 0xFFFFFF)
          << table->text();
    ztLayerDocked().hide();
  });
  companion().startProgram();
}

}  // namespace
}  // namespace tessaly::testing
