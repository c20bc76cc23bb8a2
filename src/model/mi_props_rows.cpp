// MIProps' row editing members for the browsed table gBrowseTable: a typed cell value checked
// against its column's type and stored, rows appended, inserted and deleted, and the test
// whether a row still exists. Each works on the row through the temporary table ~vqtemp.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "model/mb_syntax.h"
#include "model/mi_props.h"
#include "platform/automation/error.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using namespace props;
using platform::mbQuote;

constexpr double kSmallintLimit = 32767;

// "Select * from States where rowid =  17  into ~vqtemp" and the clause that may follow.
void selectRow(int32_t editrow, std::string_view tail = {}) {
  send("Select * from " + state.gBrowseTable + " where rowid = " + S(int64_t{editrow}) +
       "  into ~vqtemp" + std::string(tail));
}

// The width of a character column: the whole number between "(" and ")" of its type text.
int32_t charWidth(const std::string& type) {
  const size_t open = type.find('(');
  const size_t close = type.find(')', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos)
    platform::raise(platform::err::kInvalidProcedureCall);
  const std::optional<double> width = readNumber(type.substr(open + 1, close - open - 1));
  if (!width) platform::raise(platform::err::kTypeMismatch);
  return platform::Variant(*width).toLong();
}

// The table's charset holds one byte a character (Windows-1252): widths count those.
size_t charsetLength(std::string_view value) {
  return platform::utf8ToAnsi(value).size();
}

std::string cutToWidth(std::string_view value, int32_t width) {
  std::string bytes = platform::utf8ToAnsi(value);
  if (width >= 0 && bytes.size() > static_cast<size_t>(width))
    bytes.resize(static_cast<size_t>(width));
  return platform::ansiToUtf8(bytes);
}

// The statement that adds an empty row at the end of a table: its first column given the value
// a new row holds there in MapInfo, one the column's type takes (0 in a number, F in a logical
// column, an empty text in the others).
std::string blankRowInsert(const std::string& table) {
  // A type MapInfo does not give is taken as text: the Insert then tells what is wrong.
  int64_t type = 0;
  goOn([&] {
    type = static_cast<int64_t>(
        readNumber(eval("ColumnInfo(" + table + ",\"Col1\"," + S(kColumnInfoType) + ")"))
            .value_or(0));
  });
  std::string blank = "\"\"";
  switch (type) {
    case kColumnTypeDecimal:
    case kColumnTypeFloat:
    case kColumnTypeInteger:
    case kColumnTypeSmallint:
    case kColumnTypeLargeInt:
      blank = "0";
      break;
    case kColumnTypeLogical:
      blank = "\"F\"";
      break;
    default:
      break;
  }
  return "Insert into " + table + " (Col1) Values (" + blank + ")";
}

void tellUser(const std::string& text) {
  platform::os::dialogs().MsgBox(text, platform::os::kMbOk);
}

// Sends the Update that stores a cell. A value MapInfo refuses (a character the table's
// charset lacks, a number too wide for its column) is shown to the user in MapInfo's words
// before the failure goes on to the member's log line: the cell keeps its value.
void storeCell(const std::string& statement) {
  try {
    send(statement);
  } catch (const platform::Error& e) {
    tellUser(e.text());
    throw;
  }
}

// The column of the table grid's column `col` by the name its header shows, as a statement
// names it; a name that is no MapInfo column name is refused before anything is sent.
std::string columnNamed(int32_t col) {
  const std::string& name = checkedAt(state.gColNames, col);
  const bool named = !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
                     std::all_of(name.begin(), name.end(), [](char ch) {
                       const auto c = static_cast<unsigned char>(ch);
                       return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
                     });
  if (!named) platform::raise(platform::err::kInvalidProcedureCall);
  return name;
}

// The text MapInfo holds in column of the one row of ~vqtemp, as the grid shows a cell.
std::string heldValue(const std::string& column) {
  send("Fetch first from ~vqTemp");
  return eval("~vqtemp." + column);
}

}  // namespace

void MIProps::letTableValue(int32_t editrow, int32_t editcol, bool& invalidcellvalue,
                            std::string& value) {
  invalidcellvalue = true;
  leaveOnError("TableValue:", [&] {
    const std::string type = checkedAt(state.gColTips, editcol);
    const std::string kind = platform::lower(type.substr(0, 4));
    const bool timeOfDay = platform::iequals(type, "Time") || platform::iequals(type, "DateTime");
    int32_t width = -1;  // a character column's width

    // The value is checked against the column's type before anything is sent.
    if (kind == "smal" || kind == "inte" || kind == "larg") {
      const std::optional<double> n = readNumber(value);
      if (!n || value.find('.') != std::string::npos) {
        tellUser("A whole number is required for field of type " + type);
        return;
      }
      if (kind == "smal" && std::abs(*n) > kSmallintLimit) {
        tellUser("The maximum absolute value of a smallint is 32767");
        return;
      }
    } else if (kind == "deci" || kind == "floa") {
      if (!readNumber(value)) {
        tellUser("A number is required for field of type " + type);
        return;
      }
    } else if (kind == "logi") {
      value = platform::upper(value);
      if (value.find('F') == std::string::npos && value.find('T') == std::string::npos) {
        tellUser("A 'true' or 'false' is required for field of type " + type);
        return;
      }
    } else if (timeOfDay) {
      // MapInfo reads the text as a time, or a date and a time, and refuses one it cannot.
    } else if (kind == "date") {
      if (!readsAsDate(value)) {
        tellUser("A legitimate date format is required");
        return;
      }
    } else {
      width = charWidth(type);
    }

    selectRow(editrow);
    if (rowsOfTemp() <= 0) return;
    const std::string column = columnNamed(editcol);
    if (width >= 0 && charsetLength(value) > static_cast<size_t>(width)) {
      // Stored shortened; the grid shows the stored text again. The cut is told once MapInfo
      // took the text: one it refuses (longer than its file's field) is told in its words alone.
      value = cutToWidth(value, width);
      storeCell("Update ~vqTemp set " + column + " = " + mbQuote(value));
      tellUser("Data string too long for field format - truncated");
      // A table that stores more than one byte a character (UTF-8) holds fewer characters.
      value = heldValue(column);
      state.gLastEditValue = value;
      return;
    }
    // Every kind goes through the string variable; MapInfo converts it to the column's type.
    send("tstr = " + mbQuote(value));
    storeCell("Update ~vqTemp set " + column + " = tstr");
    // The grid shows what MapInfo holds: a number rounded to its column's decimals, a text
    // cut to the bytes its table's charset stores.
    const std::string held = heldValue(column);
    if (held != value) {
      // MapInfo drops a text's trailing blanks: that is no cut.
      std::string_view typed = value;
      while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
      if (width >= 0 && held != typed) {
        tellUser("Data string too long for field format - truncated");
        value = held;
      }
      state.gLastEditValue = held;
      return;
    }
    invalidcellvalue = false;
  });
}

bool MIProps::AppendTableRow() {
  bool added = false;
  leaveOnError("AppendTableRow", [&] {
    send(blankRowInsert(state.gBrowseTable));
    added = true;
  });
  return added;
}

bool MIProps::InsertConfirmed(const std::string& table) {
  // The program's own working tables (the workspace view's lines) hold nothing of the user's
  // until the program writes them out.
  if (platform::lower(table).starts_with("~vq")) return true;
  bool go = false;
  leaveOnError([&] {
    const std::string saves = "Inserting a row saves table " + table + " and packs it:" +
                              "\r\n" + "its unsaved edits will be saved and its deleted rows " +
                              "removed for good.";
    const std::string proceed = "Do you wish to continue with the insert?";
    // A mapped table is asked in MapInfo users' known words, then every map that loses it,
    // then what the save does.
    std::string question = saves + "\r\n" + proceed;
    if (istablemapped(table)) {
      question = "Table " + table + " is mapped." + "\r\n" +
                 "Inserting a row requires a table pack which will drop the table from the " +
                 "map. " + "\r\n" + proceed;
      if (const std::vector<std::string> maps = mapsOfTable(table); !maps.empty())
        question += "\r\n" + std::string("The pack drops it from ") + mapsNamed(maps) + ".";
      question += "\r\n" + saves;
    }
    go = platform::os::dialogs().MsgBox(question, platform::os::kMbYesNo) ==
         platform::os::kIdYes;
  });
  return go;
}

// Lifts the rows from editrow on out of the table, appends an empty row and the lifted rows
// again, and packs the table so that the rows are renumbered. Nothing is committed unless the
// rows were lifted: a query left in place of the lifted copy would append them twice. All or
// nothing: the table's own unsaved edits are saved first (the insert saves them anyway), so
// that a failure before the insert is committed rolls the table back to just what it was.
bool MIProps::InsertTableRow(int32_t editrow, bool asked) {
  const std::string table = state.gBrowseTable;
  if (!asked && !InsertConfirmed(table)) return false;

  bool inserted = false;
  bool changing = false;   // the table holds a part of the insert, not yet committed
  bool committed = false;  // the insert is saved; only the pack is left
  // The workspace view's rows keep the lines they were loaded from through the pack.
  const bool view = isWorkspaceView(table);
  std::optional<std::vector<WorkspaceViewRow>> viewRows;
  const auto error = failureOf([&] {
    if (view) viewRows = workspaceViewRows();
    send("set progressbars off");
    closedeltemp("~vqtemp");
    const std::string blankRow = blankRowInsert(table);
    send("Select * from " + table + " where rowid >= " + S(int64_t{editrow}) +
         "  into ~vqtemp noselect");
    const int32_t lifted = rowsOfTemp();
    if (lifted > 0) {
      if (Edited(table)) send("Commit table " + table);
      changing = true;
      const bool copied =
          saveopentempdel("~vqtemp") &&
          longOf(eval("TableInfo(~vqtemp," + S(kTableInfoType) + ")")) == kTableTypeBase &&
          rowsOfTemp() == lifted;
      if (!copied)
        refuse("The rows from row " + platform::mbPlain(int64_t{editrow}) +
               " on could not be lifted out of " + table);
      send(blankRow);
      send("Insert into " + table + " Select * from ~vqtemp");
      send("Commit table " + table);
      changing = false;
      committed = true;
      send("Pack table " + table + " graphic data");
    }
    closedeltemp("~vqtemp");
    const platform::Variant name[] = {platform::Variant(table)};
    state.gTableId = propsGet("tableid", name).toLong();
    inserted = true;
  });
  if (error) {
    writelog("InsertTableRow" + *error);
    if (committed) {
      // The row and the rows after it are saved in the table, at its end until it is packed.
      inserted = true;
      goOn([&] {
        const platform::Variant name[] = {platform::Variant(table)};
        state.gTableId = propsGet("tableid", name).toLong();
      });
      tellUser("The row was inserted into table " + table +
               ", but the table could not be packed: " + *error + "\r\n" +
               "The rows from row " + platform::mbPlain(int64_t{editrow}) +
               " on stand at its end until it is packed.");
    } else {
      // What the insert changed is taken back: the table holds what it held before.
      const bool back = !changing || goOn([&] { send("Rollback table " + table); });
      goOn([] { closedeltemp("~vqtemp"); });
      tellUser("Row insert abandoned: " + *error + "\r\n" +
               (back ? "Table " + table + " is as it was before this insert."
                     : "Table " + table + " could not be put back: close it without saving " +
                           "to keep its file as it was."));
    }
  }
  if (viewRows) workspaceViewPacked(*viewRows, inserted ? editrow : 0);
  leaveOnError([] { send("set progressbars on"); });
  return inserted;
}

bool MIProps::DeleteTableRow(int32_t editrow) {
  bool deleted = false;
  leaveOnError("DeleteTableRow", [&] {
    selectRow(editrow);
    if (rowsOfTemp() <= 0) return;
    // Through the query: the row stays in the table as a deleted row until a pack.
    send("Delete from ~vqTemp ");
    deleted = true;
  });
  return deleted;
}

bool MIProps::IsRowDeleted(int32_t editrow, bool tpacked) {
  if (tpacked) return false;
  GridReadyHeld held;
  bool gone = false;
  leaveOnError("IsRowDeleted", [&] {
    // noselect: the row loader asks row after row and must leave the user's selection alone.
    selectRow(editrow, " noselect");
    gone = rowsOfTemp() <= 0;
  });
  return gone;
}

}  // namespace tessaly
