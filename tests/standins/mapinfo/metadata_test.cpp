// Table metadata: the program's key and traversal statements, GetMetadata$, the keys written
// into the .TAB at once, and the round trip through the .TAB header of a real table that GDAL
// still reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sql_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::fileText;
using testing_support::QuerySession;
using testing_support::readWithGdal;

class MetadataTest : public QuerySession {
 protected:
  MetadataTest() {
    run("Create Table States (Name Char(20)) File \"states\"");
    run("Insert Into States (Name) Values (\"Arandel\")");
    run("Commit Table States");
    run("Dim vq_i_traversal As Integer, vq_s_keyname as string, vq_s_keyvalue As String");
  }

  // The keys of a traversal as the program walks it.
  std::vector<std::pair<std::string, std::string>> traverse(const std::string& from,
                                                            bool hierarchical = true) {
    run("Metadata Table States SetTraverse \"" + from + "\"" +
        (hierarchical ? " Hierarchical" : "") + " Into ID vq_i_traversal");
    std::vector<std::pair<std::string, std::string>> keys;
    for (int guard = 0; guard < 100; ++guard) {
      run("Metadata Traverse vq_i_traversal Next Into Key vq_s_keyname  Into Value "
          "vq_s_keyvalue");
      if (eval("vq_s_keyname").empty()) break;
      keys.emplace_back(eval("vq_s_keyname"), eval("vq_s_keyvalue"));
    }
    run("MetaData Traverse vq_i_traversal Destroy");
    return keys;
  }
};

using Keys = std::vector<std::pair<std::string, std::string>>;

// A key change reaches the .TAB at once and is no edit: the table's own edits stay pending, a
// rollback takes them back and leaves the keys, and a close without a commit keeps the keys.
TEST_F(MetadataTest, KeysAreWrittenIntoTheTabHeaderAtOnceAndReadBack) {
  run("Update States Set Name = \"Edited\" where rowid = 1");
  run("Metadata Table States SetKey \"\\Author\" to \"J. Smith\"");
  run("Metadata Table States SetKey \"\\Survey\\Date\" to \"1999 \"\"spring\"\"\"");
  run("Metadata Table States SetKey \"\\Survey\" to \"Field\"");
  EXPECT_EQ(eval("GetMetadata$(States, \"\\author\")"), "J. Smith");
  EXPECT_EQ(eval("GetMetadata$(\"States\", \"\\Missing\")"), "");
  const std::string tab = fileText(path("states.tab"));
  EXPECT_NE(tab.find("begin_metadata\n\"\\Author\" = \"J. Smith\"\n"
                     "\"\\Survey\\Date\" = \"1999 \"\"spring\"\"\"\n\"\\Survey\" = \"Field\"\n"
                     "end_metadata\n"),
            std::string::npos)
      << tab;
  // The row's edit is still pending, and only it.
  EXPECT_EQ(eval("TableInfo(States, 9)"), "T");
  run("Rollback Table States");
  EXPECT_EQ(eval("TableInfo(States, 9)"), "F");
  run("Fetch first from States");
  EXPECT_EQ(eval("States.Name"), "Arandel");
  EXPECT_EQ(eval("GetMetadata$(States, \"\\Author\")"), "J. Smith");
  // GDAL still reads the table with its rows.
  const auto gdal = readWithGdal(path("states.tab"));
  ASSERT_TRUE(gdal.opened);
  ASSERT_EQ(gdal.features.size(), 1u);
  EXPECT_EQ(gdal.features[0].values[0], "Arandel");

  run("Close Table States");
  run("Open Table \"states\" As States");
  EXPECT_EQ(traverse("\\"), (Keys{{"\\Author", "J. Smith"},
                                  {"\\Survey\\Date", "1999 \"spring\""},
                                  {"\\Survey", "Field"}}));
  EXPECT_EQ(eval("TableInfo(States, 9)"), "F");
  // A commit writes the keys again with the rows.
  run("Commit Table States");
  EXPECT_NE(fileText(path("states.tab")).find("begin_metadata"), std::string::npos);

  // Dropping everything leaves a header without a block, without a commit.
  run("Metadata table States DropKey \"\\\" Hierarchical");
  EXPECT_EQ(fileText(path("states.tab")).find("begin_metadata"), std::string::npos);
  EXPECT_EQ(eval("TableInfo(States, 9)"), "F");
  run("Close Table States Open Table \"states\" As States");
  EXPECT_EQ(traverse("\\"), Keys{});
}

TEST_F(MetadataTest, TraversalsWalkTheLevelTheyAreAskedFor) {
  for (const char* key : {"\\A", "\\B\\C", "\\B", "\\B\\C\\D"})
    run(std::string("Metadata Table States SetKey \"") + key + "\" to \"v\"");
  auto keysOf = [](const Keys& kv) {
    std::vector<std::string> out;
    for (const auto& [k, v] : kv) out.push_back(k);
    return out;
  };
  EXPECT_EQ(keysOf(traverse("\\")),
            (std::vector<std::string>{"\\A", "\\B\\C", "\\B", "\\B\\C\\D"}));
  EXPECT_EQ(keysOf(traverse("\\", false)), (std::vector<std::string>{"\\A", "\\B"}));
  EXPECT_EQ(keysOf(traverse("\\B", false)), (std::vector<std::string>{"\\B\\C", "\\B"}));
  EXPECT_EQ(keysOf(traverse("\\b")), (std::vector<std::string>{"\\B\\C", "\\B", "\\B\\C\\D"}));
  run("Metadata Table States DropKey \"\\B\\C\" Hierarchical");
  EXPECT_EQ(keysOf(traverse("\\")), (std::vector<std::string>{"\\A", "\\B"}));
  run("Metadata Table States DropKey \"\\B\"");
  EXPECT_EQ(keysOf(traverse("\\")), (std::vector<std::string>{"\\A"}));
}

TEST_F(MetadataTest, RefusalsChangeNothing) {
  EXPECT_EQ(doError("Metadata Table States SetKey \"\\IsReadOnly\" to \"TRUE\""),
            "Metadata key \\IsReadOnly is read-only.");
  EXPECT_EQ(eval("TableInfo(States, 9)"), "F");
  EXPECT_EQ(doError("Metadata Traverse vq_i_traversal Next Into Key vq_s_keyname Into Value "
                    "vq_s_keyvalue"),
            "Metadata Traverse: argument 1 out of range.");
  run("Metadata Table States SetTraverse \"\\\" Hierarchical Into ID vq_i_traversal");
  EXPECT_NE(eval("vq_i_traversal"), "0");
  run("MetaData Traverse vq_i_traversal Destroy");
  EXPECT_EQ(doError("MetaData Traverse vq_i_traversal Destroy"),
            "Metadata Traverse: argument 1 out of range.");
  run("Select * from States into q noselect");
  EXPECT_EQ(doError("Metadata Table q SetKey \"\\A\" to \"x\""), "Table q is read-only.");
  run("set table \"States\" Readonly ");
  EXPECT_EQ(doError("Metadata Table States SetKey \"\\A\" to \"x\""), "Table States is read-only.");
  EXPECT_EQ(doError("Metadata Table States SetKey \"A\" to \"x\""),
            "Metadata: argument 1 out of range.");
  EXPECT_EQ(doError("Metadata Table States SetKey \"\\A\""),
            "Found [end of statement] while searching for [To].");
}

TEST_F(MetadataTest, AReadOnlyKeyInTheFileIsReported) {
  const std::string tabPath = path("states.tab");
  ASSERT_TRUE(metadata::writeBlock(
      tabPath, {{"\\IsReadOnly", "FALSE"}, {"\\Caf\xc3\xa9", "\xc3\xa9t\xc3\xa9"}},
      "WindowsLatin1"));
  // Windows-1252 in the file.
  EXPECT_NE(fileText(tabPath).find("\"\\Caf\xe9\" = \"\xe9t\xe9\""), std::string::npos);
  run("Close Table States Open Table \"states\" As States");
  EXPECT_EQ(traverse("\\"),
            (Keys{{"\\IsReadOnly", "FALSE"}, {"\\Caf\xc3\xa9", "\xc3\xa9t\xc3\xa9"}}));
  EXPECT_EQ(eval("GetMetadata$(States, \"\\IsReadOnly\")"), "FALSE");
  ASSERT_TRUE(readWithGdal(tabPath).opened);
}

// Any text MapInfo can hold comes back after a reopen, line breaks included, while each
// entry keeps to one line of the .TAB, which GDAL still reads.
TEST_F(MetadataTest, ValuesWithLineBreaksComeBackAfterAReopen) {
  const Keys cases = {
      {"\\Notes", "first line\nsecond line"},
      {"\\Windows", "a\r\nb\r\n"},
      {"\\Breaks\nIn\rKey", "\n"},
      {"\\Joined", "\" + Chr$(10) + \""},
      {"\\Quoted", "say \"hi\"\nthere"},
  };
  for (const auto& [k, v] : cases) {
    std::string key = "\"", value = "\"";
    for (const auto& [text, lit] : {std::pair{&k, &key}, std::pair{&v, &value}}) {
      for (char c : *text) {
        if (c == '\n')
          *lit += "\" + Chr$(10) + \"";
        else if (c == '\r')
          *lit += "\" + Chr$(13) + \"";
        else if (c == '"')
          *lit += "\"\"";
        else
          *lit += c;
      }
      *lit += "\"";
    }
    run("Metadata Table States SetKey " + key + " to " + value);
  }
  const std::string tab = fileText(path("states.tab"));
  const size_t from = tab.find("begin_metadata\n");
  ASSERT_NE(from, std::string::npos) << tab;
  // One line an entry, between the block's own two.
  const std::string block = tab.substr(from, tab.find("end_metadata\n") - from);
  EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 1 + 5) << block;
  EXPECT_EQ(block.find('\r'), std::string::npos) << block;
  run("Close Table States Open Table \"states\" As States");
  EXPECT_EQ(traverse("\\"), cases);
  ASSERT_TRUE(readWithGdal(path("states.tab")).opened);
}

// A key is written into a new file that takes the .TAB's place with its mode; a write that
// fails part-way (the file size limit stands in for a full disk) leaves the .TAB byte for byte
// as it was and no new file beside it.
TEST_F(MetadataTest, AFailedWriteLeavesTheTabWhole) {
  namespace fs = std::filesystem;
  const std::string tabPath = path("states.tab");
  run("Metadata Table States SetKey \"\\Author\" to \"J. Smith\"");
  fs::permissions(tabPath, fs::perms::owner_read | fs::perms::owner_write);
  // A mode changed is a change of the .TAB: the table is read again before the next key.
  run("Close Table States Open Table \"" + tabPath + "\"");
  run("Metadata Table States SetKey \"\\Author\" to \"R. Jones\"");
  EXPECT_EQ(fs::status(tabPath).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const std::string before = fileText(tabPath);
  const auto folderFiles = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(tabPath).parent_path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> files = folderFiles();
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = before.size() / 2;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string error =
      doError("Metadata Table States SetKey \"\\Notes\" to \"" + std::string(200, 'n') + "\"");
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previous);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(fileText(tabPath), before);
  EXPECT_EQ(folderFiles(), files);
  EXPECT_EQ(traverse("\\"), (Keys{{"\\Author", "R. Jones"}}));
}

}  // namespace
}  // namespace standins::mapinfo
