// The shared set-up of the picked-table tests (picked_tables_test.h).
#include "picked_tables_test.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "catalogs/tree_nodes.h"
#include "platform/automation/variant.h"
#include "platform/controls/input.h"
#include "platform/controls/menu.h"
#include "standins/mapinfo/tables.h"

namespace tessaly::testing {

using platform::Variant;
using platform::controls::Node;
using platform::controls::TreeView;

// Shared helpers of the picked-table tests, driving the MapInfo session and the docked window's
// tree "TV1". writeCatalog builds the catalog table through the session and leaves it closed for
// the code under test to open; pickUnder resets and sets picks under one root, then selects the
// last; click and rightClickAndChoose raise the tree's events as a user's click would; dosShown
// and sent read the statements sent since a mark, dosShown with its folders and temporary files
// rewritten so runs compare.
void PickedTablesTest::writeCatalog(const std::vector<CatalogRow>& rows) {
  session().doStatements(
      "Create Table vqTableClass (Tablename Char(31), Tablepath Char(254), ObjectType Char(10), "
      "OrideStyle Char(61), ObjStyle Char(61), Geomcontig Char(1), GeomAvgSize Float) File \"" +
      (folder() / "vqTableClass").string() + "\"");
  // Only Tablename, Tablepath, ObjectType and Geomcontig are filled; Geomcontig is always "F" and
  // the other columns stay empty.
  for (const CatalogRow& row : rows)
    session().doStatements(
        "Insert into vqTableClass (Tablename, Tablepath, ObjectType, Geomcontig) Values (\"" +
        row.name + "\", \"" + row.path + "\", \"" + row.objectType + "\", \"F\")");
  session().doStatements("Commit table vqTableClass");
  session().doStatements("Close table vqTableClass");
}

void PickedTablesTest::writeSampleCatalog() {
  writeCatalog({{"States", pathOf("States"), "4 Region"},
                {"Cities", pathOf("Cities"), "2 Point"},
                {"Roads", pathOf("Roads"), "3 Line"}});
}

std::string PickedTablesTest::pathOf(const std::string& table) {
  return session().eval("TableInfo(" + table + ", 19)");
}

bool PickedTablesTest::open(const std::string& table) {
  return session().tables().find(table) != nullptr;
}

TreeView& PickedTablesTest::tv() {
  return window().control<TreeView>("TV1");
}

Node& PickedTablesTest::node(const std::string& key) {
  return tv().nodes().item(Variant(key));
}

Node& PickedTablesTest::child(const std::string& rootKey, const std::string& text) {
  // The first child whose text matches exactly wins; none throws, which fails the test.
  for (Node* c : node(rootKey).childNodes())
    if (c->text() == text) return *c;
  throw std::logic_error("no node " + text + " under " + rootKey);
}

void PickedTablesTest::pickUnder(const std::string& rootKey, const Texts& texts) {
  // Every child is unpicked first so picks from an earlier step or case do not carry over.
  for (Node* c : node(rootKey).childNodes()) unpick(*c);
  for (const std::string& text : texts) pick(child(rootKey, text));
  tv().setSelectedItem(&child(rootKey, texts.back()));
}

void PickedTablesTest::click(Node& n, int16_t button, int16_t shift) {
  // Selecting first lets the handlers read the node as the tree's selected item; MouseUp gets
  // button, shift and a zero position, then Click follows with no arguments.
  tv().setSelectedItem(&n);
  platform::controls::EventArgs up{{Variant(button), Variant(shift), Variant(0.0f), Variant(0.0f)}};
  window().raise("TV1_MouseUp", up);
  platform::controls::EventArgs none;
  window().raise("TV1_Click", none);
}

bool PickedTablesTest::rightClickAndChoose(Node& n, const std::string& item) {
  bool opened = false;
  // Queued before the click because the popup waits modally inside it; the action records whether
  // a menu is open and chooses only then.
  thenUser("the menu's item is chosen", [&] {
    opened = platform::controls::headlessPopups().open() != nullptr;
    if (opened) {
      EXPECT_TRUE(platform::controls::headlessPopups().choose(item)) << item;
    }
  });
  click(n, platform::controls::kRightButton);
  return opened;
}

PickedTablesTest::Texts PickedTablesTest::sent(size_t from, const std::string& head) {
  Texts out;
  for (const std::string& d : dosSince(from))
    if (d.starts_with(head)) out.push_back(d);
  return out;
}

PickedTablesTest::Texts PickedTablesTest::prompts() {
  Texts out;
  for (const auto& r : platform::os::scriptedDialogs().requests()) out.push_back(r.prompt);
  return out;
}

PickedTablesTest::Texts PickedTablesTest::dosShown(size_t from) {
  const std::string data = std::filesystem::path(pathOf("States")).parent_path().string();
  Texts out;
  for (std::string d : dosSince(from)) {
    // A "~mi" inside a quoted literal replaces that whole literal, from the quote before it to the
    // one after, with "<tmp>"; the search resumes there, so a statement with two such literals
    // gets both.
    for (size_t at = d.find("~mi"); at != std::string::npos; at = d.find("~mi", at + 1)) {
      const size_t open = d.rfind('"', at), close = d.find('"', at);
      if (open == std::string::npos || close == std::string::npos) break;
      d.replace(open, close - open + 1, "\"<tmp>\"");
      at = open;
    }
    // Every occurrence is rewritten, the sample folder before the program's folder.
    for (const auto& [from, to] : {std::pair{data, "<data>"}, std::pair{folder().string(), "<dir>"}})
      for (size_t at = d.find(from); at != std::string::npos; at = d.find(from))
        d.replace(at, from.size(), to);
    out.push_back(std::move(d));
  }
  return out;
}

bool PickedTablesTest::workTablesGone() {
  return !open("TempPaths") && !open("~temp1") && !open("~temp2");
}

}  // namespace tessaly::testing
