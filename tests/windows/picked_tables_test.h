// Shared set-up of the tests of the operations on picked tables: the docked window shown on the
// sample map (States, Roads and Cities open), a table catalog written into the program's folder,
// picks made in the tree as the user's clicks leave them, and readings of what MapInfo was sent
// and what the user was asked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls/input.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "shown_window_test.h"

namespace tessaly::testing {

class PickedTablesTest : public ShownWindowTest {
 protected:
  struct CatalogRow {
    std::string name, path, objectType;
  };
  using Texts = std::vector<std::string>;

  // vqTableClass in the program's folder with these rows, closed.
  void writeCatalog(const std::vector<CatalogRow>& rows);
  // The catalog of the three sample tables in map order: Cities, Roads, States.
  void writeSampleCatalog();
  std::string pathOf(const std::string& table);
  bool open(const std::string& table);

  platform::controls::TreeView& tv();
  platform::controls::Node& node(const std::string& key);
  platform::controls::Node& child(const std::string& rootKey, const std::string& text);
  // Picks the children of the root with these texts, as Ctrl-clicks leave them, and selects the
  // last one, as the right click that opens the menu does.
  void pickUnder(const std::string& rootKey, const Texts& texts);

  // A press and release on the node with the button and keys, as the tree raises them.
  void click(platform::controls::Node& n, int16_t button = platform::controls::kLeftButton,
             int16_t shift = 0);
  // A right click on the node and the menu's item chosen; answers whether the menu opened.
  bool rightClickAndChoose(platform::controls::Node& n, const std::string& item);
  // The statements since `from` that start with `head`.
  Texts sent(size_t from, const std::string& head);

  static void answer(const std::string& text, const std::string& prompt = {}) {
    platform::os::scriptedDialogs().answer(text, prompt);
  }
  // The prompts of the boxes shown since the test began.
  static Texts prompts();
  // The program's statements since `from`, the program's folder written "<dir>", the temporary
  // table files "<tmp>" and the sample folder "<data>".
  Texts dosShown(size_t from);
  // True while none of the run's work tables is open.
  bool workTablesGone();
};

}  // namespace tessaly::testing
