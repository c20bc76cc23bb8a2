// The metadata view of a picked table and its save: the keys shown in the grid (or the message
// that there are none), the save's key corrections, "\IsReadOnly" kept out, quotes in values, a
// row refused before anything is dropped, keys put back after a refused write, a save of which
// nothing was written told as such, a table another process changed read again, and the keys
// in the .TAB file afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "picked_tables_test.h"
#include "standins/mapinfo/transcript.h"

namespace tessaly::testing {
namespace {

using Texts = std::vector<std::string>;
using KeyRows = std::vector<std::pair<std::string, std::string>>;

class MetadataView : public PickedTablesTest {
 protected:
  void setKeys(const std::string& table, const KeyRows& keys) {
    for (const auto& [k, v] : keys)
      session().doStatements("Metadata Table " + table + " SetKey \"" + k + "\" to \"" + v + "\"");
  }
  // The rows of an open table's Key and KeyValue columns.
  KeyRows viewRows(const std::string& view) {
    KeyRows rows;
    const int n = std::stoi(session().eval("TableInfo(" + view + ", 8)"));
    for (int i = 1; i <= n; ++i) {
      session().doStatements("Fetch rec " + std::to_string(i) + " from " + view);
      rows.emplace_back(session().eval(view + ".Key"), session().eval(view + ".KeyValue"));
    }
    return rows;
  }
  // The view's rows replaced by these.
  void editView(const std::string& view, const KeyRows& rows) {
    session().doStatements("Delete from " + view);
    for (const auto& [k, v] : rows)
      session().doStatements("Insert into " + view + " (Key, KeyValue) Values (" + lit(k) + ", " +
                             lit(v) + ")");
  }
  static std::string lit(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  }
  // The metadata block of the table's .TAB file.
  std::string block(const std::string& table) {
    std::ifstream in(pathOf(table));
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    const size_t from = text.find("begin_metadata");
    return from == std::string::npos ? std::string() : text.substr(from);
  }
  void showMetadataOf(const std::string& table) {
    pickUnder("Tables", {table});
    TablesMetaSelected();
  }
  // Another process's writer gives the table's .TAB these keys: a new file in the old one's
  // place, as the table's own writes do.
  void keysWrittenElsewhere(const std::string& table, const std::string& keys) {
    const std::string path = pathOf(table);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    if (const size_t from = text.find("begin_metadata"); from != std::string::npos)
      text.erase(from);
    std::ofstream(path + ".other") << text << "begin_metadata\n" << keys << "end_metadata\n";
    std::filesystem::rename(path + ".other", path);
  }
};

TEST_F(MetadataView, ShowsTheKeysOfATableOrTellsThereAreNone) {
  whileShown([&] {
    setKeys("States", {{"\\Author", "J. Smith"}, {"\\Survey\\Date", "1999"}});
    const size_t from = programDos().size();
    showMetadataOf("States");
    // The build's variables are made after the progress bars go off and removed after they
    // are back on.
    const Texts sent = dosSince(from);
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(Texts(sent.begin(), sent.begin() + 2),
              (Texts{"set progressbars off",
                     "Dim vq_i_traversal As Integer, vq_s_keyname as "
                     "string, vq_s_keyvalue As String"}));
    EXPECT_EQ(Texts(sent.end() - 2, sent.end()),
              (Texts{"set progressbars on",
                     "UnDim vq_i_traversal UnDim  vq_s_keyname UnDim vq_s_keyvalue"}));
    EXPECT_EQ(state.gGridKind, kMetadataGrid);
    EXPECT_EQ(state.gBrowseTable, "~vqStatesMeta");
    EXPECT_TRUE(grid().enabled());
    EXPECT_EQ(viewRows("~vqStatesMeta"),
              (KeyRows{{"\\Author", "J. Smith"}, {"\\Survey\\Date", "1999"}}));
    EXPECT_EQ(grid().textMatrix(1, 1), "\\Author");
    EXPECT_TRUE(prompts().empty());

    answer("ok", "No metadata for Roads");
    showMetadataOf("Roads");
    EXPECT_EQ(prompts(),
              Texts{"No metadata for Roads\r\nRight click in the metadata grid and 'Append table row' "
                    "to add meta data\r\nRight Click on table name in tree view and 'Save table' "
                    "to save meta data"});
    EXPECT_EQ(state.gBrowseTable, "~vqRoadsMeta");
    EXPECT_TRUE(viewRows("~vqRoadsMeta").empty());
    // The view of States is there still; a second view of it replaces it.
    EXPECT_TRUE(open("~vqStatesMeta"));
    showMetadataOf("States");
    EXPECT_EQ(viewRows("~vqStatesMeta").size(), 2u);
    EXPECT_TRUE(session().progressBars());
  });
}

// A query gets an empty view and no grid; a name too long for its view is told and the next
// pick goes on.
TEST_F(MetadataView, TablesWithoutAViewLeaveTheGridAsItWas) {
  whileShown([&] {
    session().doStatements("Select * from States into Big noselect");
    session().doStatements("Select * from States into " + std::string(27, 'L') + " noselect");
    buildtree();
    const int16_t kind = state.gGridKind;
    pickUnder("Tables", {"Big"});
    TablesMetaSelected();
    EXPECT_TRUE(open("~vqBigMeta"));
    EXPECT_EQ(state.gGridKind, kind);

    setKeys("Roads", {{"\\Author", "R"}});
    answer("ok", "too long for a metadata view");
    pickUnder("Tables", {std::string(27, 'L'), "Roads"});
    TablesMetaSelected();
    EXPECT_EQ(prompts(), Texts{"The name of table " + std::string(27, 'L') +
                               " is too long for a metadata view"});
    EXPECT_EQ(state.gBrowseTable, "~vqRoadsMeta");
    EXPECT_TRUE(session().progressBars());
  });
}

// The view is read-only when the picked table is, whichever table the grid showed before.
TEST_F(MetadataView, ViewOfAReadOnlyTableIsReadOnly) {
  whileShown([&] {
    setKeys("States", {{"\\Author", "S"}});
    setKeys("Roads", {{"\\Author", "R"}});
    session().doStatements("set table \"States\" Readonly ");
    tv().setSelectedItem(&child("Tables", "Roads"));
    tv1_dblclick();
    showMetadataOf("States");
    EXPECT_EQ(session().eval("TableInfo(~vqStatesMeta, 6)"), "T");
    showMetadataOf("Roads");
    EXPECT_EQ(session().eval("TableInfo(~vqRoadsMeta, 6)"), "F");
  });
}

TEST_F(MetadataView, SaveWritesTheViewsRowsAsTheTablesKeys) {
  whileShown([&] {
    setKeys("States", {{"\\Old", "gone after the save"}});
    showMetadataOf("States");
    editView("~vqStatesMeta", {{"Author", "J. \"Jo\" Smith"},
                               {"/Survey/Date", "1999"},
                               {"\\IsReadOnly", "FALSE"},
                               {"\\Notes", ""}});
    answer("ok", "Invalid Meta key 'Author'");
    answer("ok", "Invalid Meta key 'Survey/Date'");
    TableSaveSelected();
    EXPECT_EQ(prompts(), (Texts{"Invalid Meta key 'Author' corrected to '\\Author'",
                                "Invalid Meta key 'Survey/Date' corrected to '\\Survey/Date'"}));
    EXPECT_EQ(block("States"),
              "begin_metadata\n\"\\Author\" = \"J. \"\"Jo\"\" Smith\"\n"
              "\"\\Survey/Date\" = \"1999\"\n\"\\Notes\" = \"\"\nend_metadata\n");
    // The save commits nothing and keeps the view.
    EXPECT_EQ(session().eval("TableInfo(States, 9)"), "F");
    EXPECT_EQ(state.gGridKind, kMetadataGrid);
    EXPECT_TRUE(session().progressBars());
  });
}

// A row whose key cannot be written is told before anything is dropped; a key MapInfo refuses
// while the keys are written puts the stored keys back.
TEST_F(MetadataView, SaveKeepsTheStoredKeysWhole) {
  whileShown([&] {
    setKeys("States", {{"\\Author", "J. Smith"}, {"\\Survey\\Date", "1999"}});
    const std::string stored = block("States");
    showMetadataOf("States");
    for (const char* bad : {"", "\\", "\\Survey\\", "/"}) {
      SCOPED_TRACE(bad);
      editView("~vqStatesMeta", {{"\\Fine", "1"}, {bad, "x"}});
      answer("ok", "is no metadata key");
      TableSaveSelected();
      // The row as the grid numbers it: its row id.
      const std::string rowid = session().eval("TableInfo(~vqStatesMeta, 8)");
      EXPECT_EQ(prompts().back(), "Row " + rowid + " of the metadata of States: '" +
                                      std::string(bad) + "' is no metadata key. Nothing was saved.");
      EXPECT_EQ(block("States"), stored);
    }

    editView("~vqStatesMeta", {{"\\A", "1"}, {"\\B", "2"}});
    session().injections().fail(standins::mapinfo::Channel::Do,
                                standins::mapinfo::Injections::Match::Prefix,
                                "Metadata Table States SetKey \"\\B\"", 1001, "Injected.");
    answer("ok", "could not be saved");
    TableSaveSelected();
    EXPECT_EQ(prompts().back(),
              "The metadata of States could not be saved: Injected.\r\nIts keys were put back as "
              "they were.");
    EXPECT_EQ(block("States"), stored);
    EXPECT_TRUE(session().progressBars());
  });
}

// A renamed key is written under its new name before the old name is dropped: a save stopped
// between the two (here MapInfo refuses the drop and the putting back alike) leaves the key
// under one name at least, never under none. A key whose letter case alone changed is dropped
// first, being one key to MapInfo.
TEST_F(MetadataView, ARenamedKeyIsNeverLostMidSave) {
  using standins::mapinfo::Channel;
  using standins::mapinfo::Injections;
  whileShown([&] {
    setKeys("States", {{"\\Author", "J. Smith"}, {"\\Old", "kept"}});
    showMetadataOf("States");
    editView("~vqStatesMeta", {{"\\Author", "J. Smith"}, {"\\New", "kept"}});
    session().injections().fail(Channel::Do, Injections::Match::Prefix,
                                "Metadata Table States DropKey \"\\Old\"", 1001, "Injected.");
    session().injections().fail(Channel::Do, Injections::Match::Prefix,
                                "Metadata table States DropKey \"\\\" Hierarchical", 1001,
                                "Injected.");
    answer("ok", "could not be saved");
    TableSaveSelected();
    session().injections().clear();
    EXPECT_NE(block("States").find("\"\\Old\" = \"kept\""), std::string::npos) << block("States");
    EXPECT_NE(block("States").find("\"\\New\" = \"kept\""), std::string::npos) << block("States");
    EXPECT_EQ(prompts().back(),
              "The metadata of States could not be saved: Injected.\r\nIts keys could not be put "
              "back.");

    // Both names written, then the old one dropped; a case change is one key.
    session().doStatements("Metadata Table States DropKey \"\\\" Hierarchical");
    setKeys("States", {{"\\Author", "J. Smith"}, {"\\Old", "kept"}});
    showMetadataOf("States");
    editView("~vqStatesMeta", {{"\\author", "J. Smith"}, {"\\New", "kept"}});
    const size_t from = session().transcript().texts(Channel::Do).size();
    TableSaveSelected();
    std::vector<std::string> writes;
    const auto dos = session().transcript().texts(Channel::Do);
    for (size_t i = from; i < dos.size(); ++i)
      if (dos[i].starts_with("Metadata Table States SetKey") ||
          dos[i].starts_with("Metadata Table States DropKey"))
        writes.push_back(dos[i]);
    EXPECT_EQ(writes, (Texts{"Metadata Table States DropKey \"\\Author\"",
                             "Metadata Table States SetKey \"\\author\" to \"J. Smith\"",
                             "Metadata Table States SetKey \"\\New\" to \"kept\"",
                             "Metadata Table States DropKey \"\\Old\""}));
  });
}

// A table whose keys the view cannot hold whole is shown, but its save is refused with the key
// named, and the .TAB keeps every byte; a key MapInfo cuts or strips must never be written back.
TEST_F(MetadataView, KeysTheViewCannotHoldRefuseTheSave) {
  struct Case {
    const char* name;
    KeyRows keys;
    const char* refusedInsert;  // an Insert into the view MapInfo refuses ("" none)
    const char* reason;
  } cases[] = {
      {"a 300-character value",
       {{"\\Long", std::string(300, 'v')}},
       "",
       "the value of \\Long is longer than 254 characters"},
      {"a 255-character value",
       {{"\\Wide", std::string(255, 'w')}},
       "",
       "the value of \\Wide is longer than 254 characters"},
      {"a 307-character key",
       {{"\\" + std::string(306, 'k'), "v"}},
       "",
       "is longer than 254 characters"},
      {"a value ending in blanks",
       {{"\\Blank", "ends in blanks   "}},
       "",
       "the value of \\Blank ends in blanks"},
      {"a key ending in a blank", {{"\\Spaced ", "v"}}, "", "the key '\\Spaced ' ends in blanks"},
      {"a key the view would not take",
       {{"\\Odd", "v"}},
       "Insert into ~vqStatesMeta (Key, KeyValue) Values (\"\\Odd\"",
       "the key \\Odd could not be shown"},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      session().doStatements("Metadata Table States DropKey \"\\\" Hierarchical");
      setKeys("States", {{"\\Author", "J. Smith"}});
      setKeys("States", c.keys);
      const std::string stored = block("States");
      if (*c.refusedInsert)
        session().injections().fail(standins::mapinfo::Channel::Do,
                                    standins::mapinfo::Injections::Match::Prefix, c.refusedInsert,
                                    1001, "Injected.");
      showMetadataOf("States");
      session().injections().clear();
      EXPECT_EQ(state.gGridKind, kMetadataGrid);
      // The user edits another key, then saves.
      session().doStatements("Update ~vqStatesMeta Set KeyValue = \"R. Jones\" where rowid = 1");
      platform::os::scriptedDialogs().reset();
      answer("ok", "was not saved");
      TableSaveSelected();
      ASSERT_EQ(prompts().size(), 1u);
      EXPECT_NE(prompts().back().find(c.reason), std::string::npos) << prompts().back();
      EXPECT_EQ(prompts().back().rfind("The metadata of States was not saved: ", 0), 0u);
      EXPECT_EQ(block("States"), stored);
      EXPECT_TRUE(session().progressBars());
    }
  });
}

// An ordinary edit writes that key alone: no key is dropped and the others keep their places.
TEST_F(MetadataView, AnEditSavesOnlyTheKeyChanged) {
  whileShown([&] {
    setKeys("States", {{"\\Author", "J. Smith"}, {"\\Survey\\Date", "1999"}, {"\\Notes", "n"}});
    showMetadataOf("States");
    session().doStatements("Update ~vqStatesMeta Set KeyValue = \"2001\" where rowid = 2");
    const size_t from = programDos().size();
    TableSaveSelected();
    std::vector<std::string> metadataStatements;
    for (const std::string& d : dosSince(from))
      if (d.rfind("Metadata table", 0) == 0 || d.rfind("Metadata Table", 0) == 0)
        if (d.find("SetTraverse") == std::string::npos) metadataStatements.push_back(d);
    EXPECT_EQ(metadataStatements,
              Texts{"Metadata Table States SetKey \"\\Survey\\Date\" to \"2001\""});
    EXPECT_EQ(block("States"),
              "begin_metadata\n\"\\Author\" = \"J. Smith\"\n\"\\Survey\\Date\" = \"2001\"\n"
              "\"\\Notes\" = \"n\"\nend_metadata\n");
    // A deleted row drops its key alone; nothing changed writes nothing.
    session().doStatements("Delete from ~vqStatesMeta where rowid = 3");
    TableSaveSelected();
    EXPECT_EQ(block("States"),
              "begin_metadata\n\"\\Author\" = \"J. Smith\"\n\"\\Survey\\Date\" = \"2001\"\n"
              "end_metadata\n");
    const size_t again = programDos().size();
    TableSaveSelected();
    for (const std::string& d : dosSince(again))
      EXPECT_EQ(d.find("SetKey"), std::string::npos) << d;
  });
}

// A save MapInfo cannot write (its folder read-only, its disk full) is told and logged; its
// first write refused, nothing was written and nothing is put back.
TEST_F(MetadataView, AFailedSaveIsToldAndLogged) {
  whileShown([&] {
    setKeys("States", {{"\\Author", "J. Smith"}});
    const std::string stored = block("States");
    showMetadataOf("States");
    session().doStatements("Update ~vqStatesMeta Set KeyValue = \"R. Jones\" where rowid = 1");
    session().injections().fail(
        standins::mapinfo::Channel::Do, standins::mapinfo::Injections::Match::Prefix,
        "Metadata Table States SetKey", 1001, "Unable to write file states.tab.");
    answer("ok", "was not saved");
    TableSaveSelected();
    ASSERT_FALSE(prompts().empty());
    EXPECT_EQ(prompts().back(),
              "The metadata of States was not saved: Unable to write file states.tab.\r\n"
              "Nothing was written; the view keeps your edits.");
    EXPECT_TRUE(logHas("Error Reported (SaveMetadata) - States: Unable to write file states.tab."));
    EXPECT_EQ(block("States"), stored);
  });
}


// Keys MapInfo gives the table while the view is open stay as MapInfo left them: the save
// writes only what the user changed in the view, onto the table's keys as they are then.
TEST_F(MetadataView, ASaveKeepsTheKeysSetWhileTheViewWasOpen) {
  whileShown([&] {
    setKeys("States", {{"\\Author", "J. Smith"}, {"\\Notes", "n"}});
    showMetadataOf("States");
    session().doStatements("Update ~vqStatesMeta Set KeyValue = \"R. Jones\" where rowid = 1");
    setKeys("States", {{"\\Added", "by MapInfo"}, {"\\Notes", "changed meanwhile"}});
    TableSaveSelected();
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(block("States"),
              "begin_metadata\n\"\\Author\" = \"R. Jones\"\n\"\\Notes\" = \"changed meanwhile\"\n"
              "\"\\Added\" = \"by MapInfo\"\nend_metadata\n");
    // Saved again with nothing changed in the view: the table's keys stay as they are.
    session().doStatements("Metadata Table States DropKey \"\\Added\"");
    TableSaveSelected();
    EXPECT_EQ(block("States"),
              "begin_metadata\n\"\\Author\" = \"R. Jones\"\n\"\\Notes\" = \"changed meanwhile\"\n"
              "end_metadata\n");
  });
}

// A key the user changed that MapInfo changed too since the view read it: the save names it
// and writes nothing unless the user says so.
TEST_F(MetadataView, AKeyChangedOnBothSidesIsAskedAbout) {
  struct Case {
    const char* name;
    std::string edit;       // the user's edit of the view
    std::string meanwhile;  // MapInfo's statement meanwhile
    std::string named;      // how the question names the key
    std::string after;      // the table's keys after a Yes
  } cases[] = {
      {"both set the value", "Update ~vqStatesMeta Set KeyValue = \"R. Jones\" where rowid = 1",
       "Metadata Table States SetKey \"\\Author\" to \"X\"", "\\Author (now 'X')",
       "\"\\Author\" = \"R. Jones\"\n\"\\Notes\" = \"n\"\n"},
      {"set in the view, dropped meanwhile",
       "Update ~vqStatesMeta Set KeyValue = \"R. Jones\" where rowid = 1",
       "Metadata Table States DropKey \"\\Author\"", "\\Author (now removed)",
       "\"\\Notes\" = \"n\"\n\"\\Author\" = \"R. Jones\"\n"},
      {"deleted in the view, set meanwhile", "Delete from ~vqStatesMeta where rowid = 2",
       "Metadata Table States SetKey \"\\Notes\" to \"X\"", "\\Notes (now 'X')",
       "\"\\Author\" = \"J. Smith\"\n"},
      {"added in the view and meanwhile",
       "Insert into ~vqStatesMeta (Key, KeyValue) Values (\"\\New\", \"mine\")",
       "Metadata Table States SetKey \"\\New\" to \"theirs\"", "\\New (now 'theirs')",
       "\"\\Author\" = \"J. Smith\"\n\"\\Notes\" = \"n\"\n\"\\New\" = \"mine\"\n"},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      for (const char* answered : {"no", "yes"}) {
        session().doStatements("Metadata Table States DropKey \"\\\" Hierarchical");
        setKeys("States", {{"\\Author", "J. Smith"}, {"\\Notes", "n"}});
        showMetadataOf("States");
        session().doStatements(c.edit);
        session().doStatements(c.meanwhile);
        const std::string theirs = block("States");
        platform::os::scriptedDialogs().reset();
        answer(answered, "Since the metadata view of States was read");
        TableSaveSelected();
        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_EQ(prompts().back(), "Since the metadata view of States was read, this key of the "
                                    "table was changed: " + c.named +
                                        ".\r\nSave the view's values over it?");
        EXPECT_EQ(block("States"), std::string(answered) == "yes"
                                       ? "begin_metadata\n" + c.after + "end_metadata\n"
                                       : theirs);
      }
    }
    // The same value given on both sides is no conflict.
    session().doStatements("Metadata Table States DropKey \"\\\" Hierarchical");
    setKeys("States", {{"\\Author", "J. Smith"}});
    showMetadataOf("States");
    session().doStatements("Update ~vqStatesMeta Set KeyValue = \"R. Jones\" where rowid = 1");
    setKeys("States", {{"\\Author", "R. Jones"}});
    platform::os::scriptedDialogs().reset();
    TableSaveSelected();
    EXPECT_TRUE(prompts().empty());
  });
}

// OK asks about a metadata view whose edits are not saved, as MapInfo asks about an edited
// table it closes: Cancel keeps the window open, No leaves the edits, Yes saves them; a view
// with nothing unsaved is not asked about.
TEST_F(MetadataView, OkAsksAboutUnsavedViewEdits) {
  const std::string question = "Do you want to save the changes to the metadata of States?";
  const auto author = [&](const std::string& value) {
    return "begin_metadata\n\"\\Author\" = \"" + value + "\"\nend_metadata\n";
  };
  whileShown([&] {
    setKeys("States", {{"\\Author", "J. Smith"}});
    showMetadataOf("States");
    session().doStatements("Update ~vqStatesMeta Set KeyValue = \"R. Jones\" where rowid = 1");
    answer("cancel", question);
    okclick();
    EXPECT_EQ(prompts(), Texts{question});
    EXPECT_TRUE(window().visible());
    EXPECT_EQ(block("States"), author("J. Smith"));

    answer("no", question);
    okclick();
    EXPECT_EQ(prompts(), (Texts{question, question}));
    EXPECT_FALSE(window().visible());
    EXPECT_EQ(block("States"), author("J. Smith"));

    // The view keeps its edits while it is open: OK asks again, and Yes saves them.
    answer("yes", question);
    okclick();
    EXPECT_EQ(prompts().size(), 3u);
    EXPECT_EQ(block("States"), author("R. Jones"));
    okclick();
    EXPECT_EQ(prompts().size(), 3u);
  });
}

// Another process changed the table's files after the view read its keys: MapInfo refuses
// every write of the table until it reads the table again. The save says nothing was written
// and the view keeps the edits; a table that loses nothing by being read again (in no map,
// without unsaved edits) is read again on the user's Yes and the edits saved onto its keys as
// they are now, the other process's keys kept. A mapped table is not closed by the program: the
// user is told how, OK's Yes keeps the window open with the edits, and once the user has
// opened the table again the save goes through.
TEST_F(MetadataView, ATableChangedByAnotherProcessKeepsTheEdits) {
  whileShown([&] {
    const std::filesystem::path folder = std::filesystem::path(pathOf("States")).parent_path();
    session().doStatements("Create Table Plain (Name Char(10)) File \"" +
                           (folder / "Plain.tab").string() + "\"");
    buildtree();
    ASSERT_FALSE(istablemapped("Plain"));
    setKeys("Plain", {{"\\Author", "J. Smith"}, {"\\Notes", "n"}});
    showMetadataOf("Plain");
    session().doStatements("Update ~vqPlainMeta Set KeyValue = \"R. Jones\" where rowid = 1");
    const KeyRows edited{{"\\Author", "R. Jones"}, {"\\Notes", "n"}};
    keysWrittenElsewhere("Plain", "\"\\Author\" = \"J. Smith\"\n\"\\Theirs\" = \"t\"\n");
    const std::string theirs = block("Plain");
    const std::string refused = "The metadata of Plain was not saved: Unable to write file " +
                                pathOf("Plain") +
                                ". The table changed on disk since it was read.\r\nNothing was "
                                "written; the view keeps your edits.";
    const std::string offer = refused +
                              "\r\nRead Plain again (MapInfo closes it and opens it) and save "
                              "your edits onto its keys as they are now?";
    // No: nothing written, the edits kept, and the next save offers the same again.
    for (int save = 0; save < 2; ++save) {
      answer("no", "Nothing was written");
      answer("no", "in a copy?");
      TableSaveSelected();
      EXPECT_EQ(prompts().end()[-2], offer);
      EXPECT_EQ(block("Plain"), theirs);
      EXPECT_EQ(viewRows("~vqPlainMeta"), edited);
    }
    // Yes: read again, the user's change written onto the keys as the file holds them.
    answer("yes", "Nothing was written");
    TableSaveSelected();
    EXPECT_EQ(prompts().back(), offer);
    EXPECT_EQ(block("Plain"),
              "begin_metadata\n\"\\Author\" = \"R. Jones\"\n\"\\Theirs\" = \"t\"\nend_metadata\n");
    EXPECT_TRUE(open("Plain"));
    EXPECT_NO_THROW(child("Tables", "Plain"));
    EXPECT_TRUE(session().progressBars());

    // States is in the map: reading it again would drop its layers.
    ASSERT_TRUE(istablemapped("States"));
    setKeys("States", {{"\\Author", "J. Smith"}});
    showMetadataOf("States");
    session().doStatements("Update ~vqStatesMeta Set KeyValue = \"R. Jones\" where rowid = 1");
    keysWrittenElsewhere("States", "\"\\Author\" = \"J. Smith\"\n\"\\Theirs\" = \"t\"\n");
    const std::string statesTheirs = block("States");
    const std::string told = "The metadata of States was not saved: Unable to write file " +
                             pathOf("States") +
                             ". The table changed on disk since it was read.\r\nNothing was "
                             "written; the view keeps your edits.\r\nIts keys can be saved once "
                             "MapInfo has read States again: save or drop its edits, close it (its "
                             "map layers close with it) and open it again, then save the view.";
    answer("ok", "Nothing was written");
    answer("no", "in a copy?");
    TableSaveSelected();
    EXPECT_EQ(prompts().end()[-2], told);
    const std::string question = "Do you want to save the changes to the metadata of States?";
    answer("yes", question);
    answer("ok", "Nothing was written");
    answer("no", "in a copy?");
    okclick();
    EXPECT_EQ(prompts().end()[-2], told);
    EXPECT_TRUE(window().visible());
    EXPECT_EQ(block("States"), statesTheirs);
    EXPECT_EQ(viewRows("~vqStatesMeta"), (KeyRows{{"\\Author", "R. Jones"}}));
    // The user closes States and opens it again; OK's Yes then saves the edit onto its keys.
    const std::string file = pathOf("States");
    session().doStatements("Close Table States");
    session().doStatements("Open Table \"" + file + "\"");
    answer("yes", question);
    okclick();
    EXPECT_FALSE(window().visible());
    EXPECT_EQ(block("States"),
              "begin_metadata\n\"\\Author\" = \"R. Jones\"\n\"\\Theirs\" = \"t\"\nend_metadata\n");
  });
}

// Edits the user does not save onto a table another process changed (No to reading it again,
// or a table the program does not read again) may be kept in a copy: a new file the user
// names, never one of the table's own files, no more open than the table's .TAB, holding the
// view's keys as a .TAB holds them; the user is told where they went and the view keeps them.
TEST_F(MetadataView, EditsNotSavedOntoAChangedTableAreKeptInACopy) {
  whileShown([&] {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(pathOf("States")).parent_path();
    session().doStatements("Create Table Plain (Name Char(10)) File \"" +
                           (folder / "Plain.tab").string() + "\"");
    buildtree();
    setKeys("Plain", {{"\\Author", "J. Smith"}, {"\\Notes", "n"}});
    showMetadataOf("Plain");
    editView("~vqPlainMeta", {{"\\Author", "R. \"Bob\" Jones"}, {"\\Notes", "n"}, {"\\New", "x"}});
    const KeyRows edited = viewRows("~vqPlainMeta");
    keysWrittenElsewhere("Plain", "\"\\Author\" = \"J. Smith\"\n\"\\Theirs\" = \"t\"\n");
    fs::permissions(folder / "Plain.tab", fs::perms(0640));
    // Every file of the folder, with its bytes.
    const auto files = [&] {
      std::vector<std::pair<std::string, std::string>> out;
      for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        out.emplace_back(entry.path().filename().string(), bytes.str());
      }
      std::sort(out.begin(), out.end());
      return out;
    };
    const auto before = files();
    const std::string keep = "Keep your edits of the metadata of Plain in a copy?";
    const std::string askName = "Save the metadata of Plain as:";
    const std::string offered = (folder / "Plain metadata (edited).txt").string();

    // The table's own files, by any letter case, and a file named like them: refused.
    for (const std::string name : {"Plain.tab", "PLAIN.DAT", "plain.map", "Plain.ind"}) {
      SCOPED_TRACE(name);
      answer("no", "Nothing was written");
      answer("yes", keep);
      answer((folder / name).string(), askName);
      answer("ok", "was not kept");
      TableSaveSelected();
      EXPECT_EQ(prompts().back(), "The metadata of Plain was not kept in " +
                                      (folder / name).string() +
                                      ": it is a file of table Plain.\r\nThe view keeps your edits.");
      EXPECT_EQ(files(), before);
      EXPECT_EQ(viewRows("~vqPlainMeta"), edited);
    }
    // A folder that is not there: the writer's reason, nothing made.
    const std::string missing = (folder / "missing" / "keys.txt").string();
    answer("no", "Nothing was written");
    answer("yes", keep);
    answer(missing, askName);
    answer("ok", "was not kept");
    TableSaveSelected();
    EXPECT_TRUE(prompts().back().starts_with("The metadata of Plain was not kept in " + missing +
                                             ": "))
        << prompts().back();
    EXPECT_TRUE(prompts().back().ends_with("\r\nThe view keeps your edits.")) << prompts().back();
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_EQ(files(), before);
    // Cancel at the name, or No to the copy: nothing written.
    answer("no", "Nothing was written");
    answer("yes", keep);
    answer("cancel", askName);
    TableSaveSelected();
    answer("no", "Nothing was written");
    answer("no", keep);
    TableSaveSelected();
    EXPECT_EQ(prompts().back(), keep);
    EXPECT_EQ(files(), before);

    // A new file: the view's keys as written, the user told where.
    answer("no", "Nothing was written");
    answer("yes", keep);
    answer(offered, askName);
    answer("ok", "were kept in");
    TableSaveSelected();
    const auto& asked = platform::os::scriptedDialogs().requests();
    const auto named = std::find_if(asked.rbegin(), asked.rend(),
                                    [&](const auto& r) { return r.prompt == askName; });
    ASSERT_NE(named, asked.rend());
    EXPECT_EQ(named->defaultText, offered);
    EXPECT_EQ(prompts().back(), "The edits of the metadata of Plain were kept in " + offered +
                                    "; the view keeps them too.");
    std::ifstream in(offered, std::ios::binary);
    std::stringstream copy;
    copy << in.rdbuf();
    const std::string text = copy.str();
    EXPECT_TRUE(text.starts_with("!charset ")) << text;
    EXPECT_EQ(text.substr(text.find("begin_metadata")),
              "begin_metadata\r\n\"\\Author\" = \"R. \"\"Bob\"\" Jones\"\r\n\"\\Notes\" = "
              "\"n\"\r\n\"\\New\" = \"x\"\r\nend_metadata\r\n");
    EXPECT_EQ(fs::status(offered).permissions() & ~fs::perms(0640), fs::perms::none);
    auto after = files();
    std::erase_if(after, [](const auto& f) { return f.first == "Plain metadata (edited).txt"; });
    EXPECT_EQ(after, before);
    EXPECT_EQ(viewRows("~vqPlainMeta"), edited);

    // States is in the map, so the program does not read it again: the copy is offered after
    // the user is told how.
    setKeys("States", {{"\\Author", "J. Smith"}});
    showMetadataOf("States");
    session().doStatements("Update ~vqStatesMeta Set KeyValue = \"R. Jones\" where rowid = 1");
    keysWrittenElsewhere("States", "\"\\Author\" = \"J. Smith\"\n");
    const std::string statesCopy = (folder / "States keys.txt").string();
    answer("ok", "Nothing was written");
    answer("yes", "Keep your edits of the metadata of States in a copy?");
    answer(statesCopy, "Save the metadata of States as:");
    answer("ok", "were kept in");
    TableSaveSelected();
    std::ifstream statesIn(statesCopy, std::ios::binary);
    std::stringstream statesText;
    statesText << statesIn.rdbuf();
    EXPECT_NE(statesText.str().find("begin_metadata\r\n\"\\Author\" = \"R. Jones\"\r\nend_metadata"),
              std::string::npos)
        << statesText.str();
  });
}

}  // namespace
}  // namespace tessaly::testing
