// The simulated MapInfo's tables: columns, rows with MapInfo's row ids (deleted rows keep their
// ids until Pack), the object column, each table's cursor and flags, and the set of open tables
// with their numbers, names, folders and the table references of MapBasic statements.
// Statements and functions over tables are registered into an interpreter by
// registerTableStatements.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "standins/mapinfo/evaluator.h"
#include "standins/mapinfo/names.h"
#include "standins/mapinfo/sql_index.h"
#include "standins/mapinfo/tables_object.h"
#include "standins/mapinfo/value.h"

namespace standins::mapinfo {

class Interpreter;
class Parser;
class Tables;
namespace charset {
class Repertoire;
}

// Column types, numbered as ColumnInfo(t, c, 3) answers them.
enum class ColumnType : uint8_t {
  Char = 1,
  Decimal = 2,
  Float = 3,
  Integer = 4,
  SmallInt = 5,
  Date = 6,
  Logical = 7,
  LargeInt = 9,
  Time = 37,
  DateTime = 38
};

std::string_view columnTypeName(ColumnType type) noexcept;  // "Char", "SmallInt" ...
// The type a name gives (without regard to case), as Create Table and a .TAB write it.
std::optional<ColumnType> columnTypeOfName(std::string_view name) noexcept;

struct Column {
  static constexpr int32_t kMaxCharWidth = 256;
  // The bytes a Char field of a table's file holds, whatever width the column declares.
  static constexpr int32_t kFieldBytes = 254;
  // The digits a Decimal value keeps exactly (a double's).
  static constexpr int kDecimalDigits = 15;

  std::string name;
  ColumnType type = ColumnType::Char;
  // Char: the bytes its table's charset stores (see utf8); Decimal: the characters of the
  // number as the file writes it, sign and point included; 0 for the other types.
  int32_t width = 0;
  int32_t decimals = 0;  // Decimal only
  bool indexed = false;  // Create Index
  // Char: the table stores text as UTF-8 (charset "UTF-8" or "Neutral"), so the width counts
  // UTF-8 bytes; otherwise one byte a character. Set by the table from its charset.
  bool utf8 = false;
  // Char: the characters its table's charset stores; nullptr when it stores every one. Set
  // with utf8.
  const charset::Repertoire* repertoire = nullptr;
  // Char: its table keeps it in a file, whose field holds at most kFieldBytes bytes of a text
  // however wide the column is declared. Set with utf8.
  bool inFile = false;

  // Gives a Char column the way its table's charset stores text (utf8, repertoire, inFile).
  void takeCharset(std::string_view tableCharset);

  // The value a cell of this column stores for v: Char as text without trailing blanks, cut
  // at a whole character to the width, and refused when its table's charset lacks some of its
  // characters (naming them) or when it is still longer than a file's field (a column declared
  // wider than kFieldBytes), naming its bytes; Decimal rounded to its decimals, "Numeric overflow."
  // when it does not fit the width; the rest by the assignment conversions (Type mismatch,
  // Numeric overflow). "" gives a Date column no date.
  Value accept(const Value& v) const;
  // The value of a cell nothing was written to: "", 0, no date, no time, F.
  Value empty() const;
  // As Alter Table converts a stored value to a changed type: accept's conversion; a value
  // that does not convert, or a text the new width would cut, is refused naming the column,
  // the new type and the value ("Column <c> cannot become <type>: it holds <v>, which does not
  // fit.").
  Value convertForAlter(const Value& v) const;
  // The type as a statement declares it: "Char(5)", "Decimal(5,1)", "SmallInt".
  std::string declaration() const;
};

class Table {
 public:
  // TableInfo(t, 3).
  enum class Kind : uint8_t { Base = 1, Query = 2, View = 3, Image = 4 };
  enum class Fetch : uint8_t { First, Last, Next, Prev };

  // The settings of Set Table and TableInfo 10-18.
  struct Flags {
    bool readOnly = false;  // opened read-only, file not writable, or Set Table ReadOnly
    bool fastEdit = false;
    bool undo = true;
    bool userMap = true;
    bool userBrowse = true;
    bool userClose = true;
    bool userEdit = true;
    bool userRemoveMap = true;
    bool userDisplayMap = true;
  };

  Table(std::string name, Kind kind, std::vector<Column> columns);
  virtual ~Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& name() const noexcept { return name_; }
  Kind kind() const noexcept { return kind_; }
  // 1.. in open order; 0 for tables without a number (cosmetic and layout tables).
  int32_t number() const noexcept { return number_; }
  // One number for each table object the process makes: a table closed and another opened
  // under the same name (even at the same address) never share it.
  uint64_t serial() const noexcept { return serial_; }

  // Columns, without the object column.
  const std::vector<Column>& columns() const noexcept { return columns_; }
  // A column by name (without regard to case) or as "ColN" (N from 1); -1 when none. A column
  // literally named like "Col2" wins over the second column.
  int columnIndex(std::string_view name) const noexcept;

  // Rows: ids 1..rowCount(); base tables count deleted rows.
  virtual int32_t rowCount() const = 0;
  // A row that exists and is not deleted.
  virtual bool isLive(int32_t id) const = 0;
  // A row id before which no row is live: a scan of the live rows may start there.
  virtual int32_t firstLiveRow() const { return 1; }
  // The cell of an existing row; a deleted row reads "".
  virtual Value value(int32_t id, size_t column) const = 0;
  // The row's object; none for a deleted row or a row without object.
  virtual ObjectPtr object(int32_t id) const = 0;
  // A column of a row by name as expressions read it: obj, rowid, a column name or ColN.
  // Raises "Variable or Field <t>.<c> not defined." for anything else.
  Value read(int32_t id, std::string_view column) const;

  // Edits. Values must come through Column::accept. Each refuses on a read-only table and
  // marks the table edited. Through a query they reach the base table.
  virtual void setValue(int32_t id, size_t column, Value v) = 0;
  virtual void setObject(int32_t id, ObjectPtr object) = 0;
  virtual void deleteRow(int32_t id) = 0;
  // Appends a row (id rowCount()+1) and answers its id. values: one per column.
  virtual int32_t insertRow(std::vector<Value> values, ObjectPtr object) = 0;
  // "Table <t> is read-only." when edits are refused; "Table <t> is not mappable." when
  // objects are (withObject).
  virtual void checkEditable(bool withObject = false) const;
  virtual bool edited() const = 0;

  // Storage and map facts TableInfo answers.
  virtual const std::string& path() const noexcept { return path_; }  // "" without file
  virtual bool mappable() const noexcept { return !coordSys_.empty(); }
  // The table whose objects this one maps (TableInfo 12): a base table is its own.
  virtual const Table& mapTable() const noexcept { return *this; }
  bool temporary() const noexcept { return kind_ == Kind::Query; }
  // MapInfo coordsys clause without the word CoordSys ("Earth Projection 1, 104"); "" when the
  // table is not mappable.
  const std::string& coordSys() const noexcept { return coordSys_; }
  // min x, min y, max x, max y of the coordsys bounds (TableInfo 25-28).
  const std::array<double, 4>& coordBounds() const noexcept { return coordBounds_; }
  // min x, min y, max x, max y of the live rows' objects; false when there is none.
  bool objectBounds(std::array<double, 4>& out) const;
  // The index over the rows' object bounds, built on first use and kept through the edits;
  // null for a table that keeps none (queries: their rows are their bases').
  virtual TableIndex* spatialIndex() const { return nullptr; }

  Flags& flags() noexcept { return flags_; }
  const Flags& flags() const noexcept { return flags_; }
  bool readOnly() const noexcept { return flags_.readOnly; }

  // Counts the changes of the table's rows and columns (edits, Pack, Rollback, Alter Table):
  // the windows showing the table redraw when it moves. Parts that change rows call touch().
  uint64_t revision() const noexcept { return revision_; }
  // Also lists the table among the edited ones of its Tables (see Tables::takeEdited).
  void touch();

  // Layers, browsers and queries using the table (TableInfo 31); kept by those parts.
  int32_t references() const noexcept { return references_; }
  void addReference() noexcept { ++references_; }
  void dropReference() noexcept {
    if (references_ > 0) --references_;
  }

  // The cursor: Fetch moves it; a current row exists after a Fetch that did not run past
  // either end. Fetch First/Next/Prev/Last skip deleted rows; Rec goes to any existing row.
  void fetch(Fetch how);
  void fetchRecord(int64_t id);
  int32_t currentRow() const noexcept { return eot_ ? 0 : cursor_; }
  bool eot() const noexcept { return eot_; }
  // Forgets the position: no current row, Eot.
  void resetCursor() noexcept {
    cursor_ = 0;
    eot_ = true;
  }

 protected:
  std::vector<Column>& mutableColumns() noexcept { return columns_; }
  void columnsChanged();  // rebuilds the name index after a change of columns_
  void setStorage(std::string path, std::string coordSys, std::array<double, 4> bounds);

 private:
  friend class Tables;

  Tables* owner_ = nullptr;  // the set the table was added to
  bool listedEdited_ = false;  // in owner_'s edited list
  std::string name_;
  Kind kind_;
  int32_t number_ = 0;
  uint64_t serial_;
  std::vector<Column> columns_;
  std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual> columnIndex_;
  Flags flags_;
  int32_t references_ = 0;
  uint64_t revision_ = 0;
  int32_t cursor_ = 0;
  bool eot_ = true;
  std::string path_;
  std::string coordSys_;
  std::array<double, 4> coordBounds_{0, 0, 0, 0};
};

// A table held in memory and kept in MapInfo table files (or in no file: cosmetic and layout
// tables).
class BaseTable : public Table {
 public:
  struct Row {
    std::vector<Value> values;
    ObjectPtr object;
    bool deleted = false;
  };

  BaseTable(std::string name, std::vector<Column> columns);

  int32_t rowCount() const override { return static_cast<int32_t>(rows_.size()); }
  bool isLive(int32_t id) const override {
    return id >= 1 && id <= rowCount() && !rows_[static_cast<size_t>(id - 1)].deleted;
  }
  // The first live row (rowCount() + 1 when none). A table whose rows are inserted and deleted
  // again and again (a sample table) keeps its deleted rows until Pack: scans start past them.
  int32_t firstLiveRow() const override;
  Value value(int32_t id, size_t column) const override;
  ObjectPtr object(int32_t id) const override;
  void setValue(int32_t id, size_t column, Value v) override;
  void setObject(int32_t id, ObjectPtr object) override;
  void deleteRow(int32_t id) override;
  int32_t insertRow(std::vector<Value> values, ObjectPtr object) override;
  // Unsaved edits (TableInfo 9): what Commit writes, Rollback and Close discard and the save
  // question asks about. An edit of a table in fast-edit mode that holds none goes to its
  // files instead, as it is made: it is no unsaved edit (see unwritten()).
  bool edited() const override { return edited_; }
  // Fast edits that the files do not hold yet. The edits belong to the files already (nothing
  // asks about them, nothing discards them); they are written together when the table is
  // committed or closed, fast edit is turned off, or MapInfo quits, rather than a write of the
  // whole table after each one.
  bool unwritten() const noexcept { return unwritten_; }

  const std::vector<Row>& rows() const noexcept { return rows_; }
  const std::string& charset() const noexcept { return charset_; }
  // The charset the texts of a table naming no charset are in: "" (their bytes as they are,
  // UTF-8), or the system charset for a file whose texts are not UTF-8, as the user sees them.
  const std::string& unnamedTexts() const noexcept { return unnamedTexts_; }
  void setUnnamedTexts(std::string charset) {
    unnamedTexts_ = std::move(charset);
    applyCharset();
  }
  // The charset the table's texts are stored in: its own, or that of its unnamed texts.
  const std::string& textCharset() const noexcept {
    return charset_.empty() ? unnamedTexts_ : charset_;
  }

  // Metadata keys ("\Survey\Date") with their values, in file order: the metadata block of
  // the .TAB header. setMetadata loads or changes them without marking an edit.
  using Metadata = std::vector<std::pair<std::string, std::string>>;
  const Metadata& metadata() const noexcept { return metadata_; }
  void setMetadata(Metadata metadata) { metadata_ = std::move(metadata); }

  TableIndex* spatialIndex() const override;

  // Loading and storage (table_storage): rows as read, without marking an edit.
  void loadRow(Row row) {
    rows_.push_back(std::move(row));
    index_.reset();
  }
  void setFile(std::string path, std::string coordSys, std::array<double, 4> bounds,
               std::string charset);
  void markEdited() noexcept { edited_ = true; }
  // The files hold the table as it is: no unsaved edit, nothing unwritten.
  void markSaved() noexcept {
    edited_ = false;
    unwritten_ = false;
  }
  // Drop Table: the files go, and what they did not hold yet with them.
  void forgetUnwritten() noexcept { unwritten_ = false; }
  // The files as they were read or last written (storage::tableStamp): a write refuses to
  // save over files that changed since.
  const std::string& fileStamp() const noexcept { return fileStamp_; }
  void setFileStamp(std::string stamp) { fileStamp_ = std::move(stamp); }
  // Rollback: columns and rows as another table (read back from the files) holds them.
  void replaceContents(BaseTable&& from);

  // Pack: removes deleted rows and renumbers the rest 1..m; the cursor is reset.
  void pack();
  // Alter Table: each marks an edit; values convert to a changed type.
  void addColumn(Column c);
  void dropColumn(size_t k);
  // Raises, changing nothing, when a live row's value does not fit the new type (see
  // Column::convertForAlter) or the column is indexed and the new type keeps no index.
  void modifyColumn(size_t k, Column c);
  // The checks of modifyColumn alone: nothing changes.
  void checkModify(size_t k, const Column& c) const;
  void renameColumn(size_t k, std::string name);
  void setIndexed(size_t k) { mutableColumns()[k].indexed = true; }

 private:
  // Gives the columns the way textCharset() stores their text.
  void applyCharset();

  Row& row(int32_t id) { return rows_[static_cast<size_t>(id - 1)]; }

  // The row's object box in the index (none for a deleted row or one without object).
  void indexRow(int32_t id);
  // Records an edit of the rows or columns: unwritten in fast-edit mode while the table holds
  // no unsaved edit, else an unsaved edit (after unsaved ones the files cannot take a fast
  // edit on its own).
  void noteEdit();

  std::vector<Row> rows_;
  mutable int32_t liveFrom_ = 1;  // every row before it is deleted
  mutable TableIndex index_;
  Metadata metadata_;
  std::string charset_ = "WindowsLatin1";
  std::string unnamedTexts_;
  std::string fileStamp_;
  bool edited_ = false;
  bool unwritten_ = false;
};

// Writes a base table to its own files, deleted rows kept, and records it as saved. Raises
// "Cannot write ..." for a table without files.
void writeInPlace(BaseTable& t);

// A table reference as a statement writes it: a bare name, a "quoted name" or a number. A bare
// name that is a variable stands for the table the variable names or numbers.
struct TableRef {
  enum class Form : uint8_t { Bare, Quoted, Number };
  Form form = Form::Bare;
  std::string name;
  int32_t number = 0;
};

// Reads a table reference at the parser's position.
TableRef parseTableRef(Parser& p);

// The row an Update, Delete or Select visits, as the scope of its expressions: the row's
// columns as bare names (obj, rowid, ColN and the column names), found before variables.
class RowScope : public NameScope {
 public:
  RowScope(const Table& table, int32_t id) : table_(&table), id_(id) {}
  bool lookup(std::string_view name, Value& out) const override;
  // The row of table t this scope visits: <t>.<c> inside the scope reads that row rather than
  // the cursor's. False when t is not visited here.
  virtual bool rowOf(const Table& t, int32_t& id) const;
  void moveTo(int32_t id) noexcept { id_ = id; }

 private:
  const Table* table_;
  int32_t id_;
};

// The open tables of a session.
class Tables {
 public:
  static constexpr size_t kNameLimit = 31;

  Tables();
  ~Tables();
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;

  // MapInfo's current folder (relative file names resolve against it) and the temp root
  // (TempFileName$ answers paths in its "temp" folder).
  void setCurrentFolder(std::string folder) { currentFolder_ = std::move(folder); }
  const std::string& currentFolder() const noexcept { return currentFolder_; }
  void setTempRoot(std::string root) { tempRoot_ = std::move(root); }
  const std::string& tempRoot() const noexcept { return tempRoot_; }
  // Names longer than kNameLimit are refused while the limit is on (the default).
  void setNameLimit(bool on) noexcept { nameLimit_ = on; }
  // The coordsys of tables made by Create Table, as a MapInfo clause without "CoordSys".
  void setNewTableCoordSys(std::string clause) { newCoordSys_ = std::move(clause); }
  const std::string& newTableCoordSys() const noexcept { return newCoordSys_; }

  // NumTables(): the numbered tables.
  size_t count() const noexcept { return listed_.size(); }
  std::span<Table* const> listed() const noexcept { return listed_; }
  // By name, without regard to case (numbered or not); null when not open.
  Table* find(std::string_view name) const noexcept;
  // By number 1..count(); null otherwise.
  Table* at(int64_t number) const noexcept;
  // The table whose file is path (compared as canonical paths); null when none.
  Table* findByPath(std::string_view path) const;

  // Adds an open table: numbered at the end of the list, or unnumbered (cosmetic, layout).
  // The name must be free (tableExists otherwise).
  Table& add(std::unique_ptr<Table> table, bool numbered = true);
  // Closes a table: the closing listeners run first, then later tables move up one number.
  void close(Table& table);
  void closeAll();
  // Writes every open table's unwritten fast edits (MapInfo quits).
  void writeFastEdits();
  // Takes a numbered table to the end of the list (a new number).
  void moveToEnd(Table& table);
  // Called with each table about to close (windows drop its layers, queries on it close).
  void onClosing(std::function<void(Table&)> listener) { closing_.push_back(std::move(listener)); }
  // Asked by Pack: a table shown in a window is reopened at the end of the list, and its
  // layers and browsers go (the packed listeners run before it moves).
  void setShownInWindow(std::function<bool(const Table&)> test) { shown_ = std::move(test); }
  bool shownInWindow(const Table& t) const { return shown_ && shown_(t); }
  void onPacked(std::function<void(Table&)> listener) { packed_.push_back(std::move(listener)); }
  void notePacked(Table& table) const {
    for (const auto& listener : packed_) listener(table);
  }

  // The session's layout units while its coordsys is a layout's ("" otherwise): the objects
  // of a layout's table are read and written in them.
  void setSessionLayoutUnits(std::function<std::string()> units) {
    layoutUnits_ = std::move(units);
  }
  // An object of table t as the session reads it, and an object the session writes to t:
  // unchanged unless t holds layout objects and the session works in other paper units.
  ObjectPtr toSession(const Table& t, ObjectPtr object) const;
  ObjectPtr fromSession(const Table& t, ObjectPtr object) const;
  // The save question of Close Table ... Interactive and Close All Interactive, asked for a
  // base table with unsaved edits: "save", "discard", or no value for Cancel. Without a
  // question set the edits are discarded, as a plain Close Table does.
  using SaveQuestion = std::function<std::optional<std::string>(const Table&)>;
  void setSaveQuestion(SaveQuestion ask) { saveQuestion_ = std::move(ask); }
  std::optional<std::string> askSave(const Table& table) const {
    return saveQuestion_ ? saveQuestion_(table) : std::optional<std::string>("discard");
  }
  // The locate-file dialog of Open Table ... Interactive, asked for a table file that is not
  // there: the file the user points to, or no value for Cancel. Without a question set the
  // file stays missing.
  // What the user is told of a table's files that is no error (a journal beside the table
  // left as it is): MapInfo prints it in the Message window. Without a listener it is lost.
  void setNoticeListener(std::function<void(const std::string&)> tell) {
    notice_ = std::move(tell);
  }
  void notice(const std::string& text) const {
    if (notice_) notice_(text);
  }
  using LocateQuestion = std::function<std::optional<std::string>(const std::string& file)>;
  void setLocateQuestion(LocateQuestion ask) { locateQuestion_ = std::move(ask); }
  std::optional<std::string> askLocate(const std::string& file) const {
    return locateQuestion_ ? locateQuestion_(file) : std::nullopt;
  }

  // The open tables touched since the last take, each once, in the order of their first touch;
  // the list starts again empty. Closed tables leave it.
  bool anyEdited() const noexcept { return !edited_.empty(); }
  std::vector<Table*> takeEdited();

  // Table references: the one way statements and functions find their table. Raises "Table
  // <name> is not open.".
  Table& resolve(Interpreter& interp, const TableRef& ref) const;
  // The first argument of TableInfo, Eot ...: a bare name as in a statement, else the value of
  // the expression (a text names a table, a number numbers it).
  Table& resolve(EvalContext& ctx, const Expr& e) const;
  Table& resolveName(Interpreter& interp, std::string_view name) const;
  Table& resolveValue(const Value& v) const;

  // Names: "Invalid table name <name>." for a text that is no name (lexer's isTableName),
  // "Table name <name> is too long." while the limit is on.
  void checkName(std::string_view name) const;
  // The name Open Table gives a file without As: its base name with non-name characters as
  // "_" and "_" before a leading digit.
  static std::string nameOfFile(std::string_view path);
  // name, or name_2, name_3 ... : the first not open.
  std::string freeName(std::string_view name) const;

  // A file name as statements give it: "\" and "/" separate folders, relative to the current
  // folder, ".tab" added when the name has no extension, and folders and file looked up
  // without regard to case when the exact path does not exist.
  std::string resolveFile(std::string_view text) const;
  // TempFileName$(dir): a new path without extension in dir ("" the temp folder) that no file
  // uses yet.
  std::string tempFileName(std::string_view dir);

 private:
  friend class Table;
  void renumber() noexcept;

  std::vector<std::unique_ptr<Table>> owned_;
  std::vector<Table*> listed_;
  std::vector<Table*> edited_;
  std::unordered_map<std::string, Table*, NoCaseHash, NoCaseEqual> byName_;
  // Each open table's file path as last seen and its canonical form: resolving a path asks the
  // file system once a component, too slow to repeat for every table at every lookup.
  struct CanonicalPath {
    std::string path;
    std::string canonical;
  };
  mutable std::unordered_map<const Table*, CanonicalPath> canonical_;
  std::vector<std::function<void(Table&)>> closing_;
  std::function<bool(const Table&)> shown_;
  std::vector<std::function<void(Table&)>> packed_;
  std::function<std::string()> layoutUnits_;
  SaveQuestion saveQuestion_;
  LocateQuestion locateQuestion_;
  std::function<void(const std::string&)> notice_;
  std::string currentFolder_;
  std::string tempRoot_;
  std::string newCoordSys_ = "Earth Projection 1, 104";
  bool nameLimit_ = true;
  int tempCounter_ = 0;
  // Per temp folder, the file names (lower case, without extension) it held when first used.
  std::unordered_map<std::string, std::unordered_set<std::string>> tempNamesTaken_;
};

// Registers the table statements (Open, Close, Commit, Rollback, Pack, Drop, Create Table,
// Create Index, Alter Table, Set Table, Fetch, Insert, Update, Delete), the table functions
// (NumTables, TableInfo, ColumnInfo, Eot, TempFileName$) and the column reads of <t>.<c> into
// interp. tables must outlive interp's use of them.
void registerTableStatements(Interpreter& interp, Tables& tables);

// Parts of registerTableStatements.
void registerTableFileStatements(Interpreter& interp, Tables& tables);
void registerTableRowStatements(Interpreter& interp, Tables& tables);
void registerTableFunctions(Interpreter& interp, Tables& tables);

}  // namespace standins::mapinfo
