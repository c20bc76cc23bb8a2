// The statements that open, create, change, write and close tables: Open Table, Close Table,
// Close All, Commit Table, Rollback Table, Pack Table, Drop Table, Create Table, Create Index,
// Alter Table and Set Table.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "standins/mapinfo/charset.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/table_storage.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/tables_internal.h"

namespace standins::mapinfo {

namespace {

namespace fs = std::filesystem;
using tables_detail::fileText;

// A base table, for the statements that work on files; others raise cannotWrite.
BaseTable& baseTable(Table& t) {
  auto* base = dynamic_cast<BaseTable*>(&t);
  if (!base || t.kind() != Table::Kind::Base) errors::cannotWrite(t.name());
  return *base;
}

// Refuses a column name a table file of the charset would hold otherwise than written.
void checkColumnName(std::string_view name, std::string_view tableCharset) {
  if (const std::string fault = charset::columnNameFault(name, tableCharset); !fault.empty())
    errors::invalidColumnName(name, fault);
}

void checkColumnNames(const std::vector<Column>& columns, std::string_view tableCharset) {
  for (const Column& c : columns) checkColumnName(c.name, tableCharset);
}

// A name as Create Table and As give it: a name or a quoted name.
std::string expectTableName(Parser& p) {
  const Token& t = p.peek();
  if (t.kind == TokenKind::String) {
    std::string name = stringValue(p.source(), t);
    p.advance();
    return name;
  }
  return p.expectName("table name");
}

int32_t expectInteger(Parser& p, std::string_view what) {
  const Token& t = p.peek();
  if (t.kind != TokenKind::Integer) p.fail(what);
  p.advance();
  return static_cast<int32_t>(t.number);
}

// <c> {Char(<i>)|Integer|SmallInt|Float|Decimal(<i>,<i>)|Date|Logical}
Column parseColumnDef(Parser& p) {
  Column c;
  c.name = p.expectName("column name");
  const Token& t = p.peek();
  if (t.kind != TokenKind::Name) p.fail("column type");
  const std::string_view word = p.tokenText(t);
  if (platform::iequals(word, "Char")) {
    p.advance();
    p.expectSym(Sym::LParen);
    const Token& w = p.peek();
    c.width = expectInteger(p, "width");
    if (c.width < 1 || c.width > Column::kMaxCharWidth)
      errors::syntax(shownToken(p.source(), w), "width from 1 to 256");
    p.expectSym(Sym::RParen);
  } else if (platform::iequals(word, "Decimal")) {
    p.advance();
    p.expectSym(Sym::LParen);
    const Token& w = p.peek();
    c.type = ColumnType::Decimal;
    c.width = expectInteger(p, "width");
    p.expectSym(Sym::Comma);
    const Token& d = p.peek();
    c.decimals = expectInteger(p, "decimal places");
    if (c.width < 1) errors::syntax(shownToken(p.source(), w), "width");
    // The file writes the number in the width, "0." before any decimals.
    const int32_t most = c.width >= 2 ? c.width - 2 : 0;
    if (c.decimals < 0 || c.decimals > most)
      errors::syntax(shownToken(p.source(), d),
                     "decimal places from 0 to " + std::to_string(most));
    p.expectSym(Sym::RParen);
  } else {
    // The types without a width.
    const std::optional<ColumnType> type = columnTypeOfName(word);
    if (!type || *type == ColumnType::Char || *type == ColumnType::Decimal) p.fail("column type");
    c.type = *type;
    p.advance();
  }
  return c;
}

// ---------------------------------------------------------------------------------------------
// Open Table <f> [As <name>] [Interactive] [ReadOnly] [Hide] [NoIndex] [View Automatic]

StatementPtr parseOpenTable(Parser& p, Tables& tables) {
  ExprPtr file = p.parseExpression();
  std::optional<std::string> as;  // As "" is refused as no name
  bool readOnly = false;
  bool interactive = false;
  for (;;) {
    if (p.acceptWord("As")) {
      as = expectTableName(p);
    } else if (p.acceptWord("ReadOnly")) {
      readOnly = true;
    } else if (p.acceptWord("View")) {
      p.expectWord("Automatic");
    } else if (p.acceptWord("Interactive")) {
      interactive = true;
    } else if (!p.acceptWord("Hide") && !p.acceptWord("NoIndex")) {
      break;
    }
  }
  return statement([&tables, file = std::move(file), as = std::move(as), readOnly,
                    interactive](Interpreter& interp) {
        std::string path = tables.resolveFile(fileText(interp, *file));
        std::error_code ec;
        // A missing file: with Interactive the user points MapInfo to it (the locate-file
        // dialog); a cancel, or no file where the user pointed, fails as without it.
        if (interactive && !fs::is_regular_file(path, ec)) {
          const std::optional<std::string> located = tables.askLocate(path);
          if (!located) errors::cannotOpen(path);
          path = tables.resolveFile(*located);
        }
        // The same file open already: nothing happens.
        if (tables.findByPath(path)) return;
        // A new table whose first write was stopped before its .tab took its name.
        if (!fs::is_regular_file(path, ec)) storage::settleTableFiles(path);
        if (!fs::is_regular_file(path, ec)) errors::cannotOpen(path);
        const std::string wanted = as ? *as : Tables::nameOfFile(path);
        tables.checkName(wanted);
        std::vector<std::string> notes;
        auto table = storage::readTable(path, tables.freeName(wanted), &notes);
        for (const std::string& note : notes) tables.notice(note);
        if (readOnly || ::access(path.c_str(), W_OK) != 0) table->flags().readOnly = true;
        tables.add(std::move(table));
      });
}

// ---------------------------------------------------------------------------------------------
// Close Table <t> [Interactive] / Close All [Interactive]

// Interactive: a base table with unsaved edits is first the subject of the save question.
// Save writes the edits and closes, discard closes, cancel keeps the table open (no error).
// False after a cancel.
bool closeAsked(Tables& tables, Table& t) {
  auto* base = dynamic_cast<BaseTable*>(&t);
  if (base && t.kind() == Table::Kind::Base && base->edited()) {
    const std::optional<std::string> answer = tables.askSave(t);
    if (!answer || (!platform::iequals(*answer, "save") && !platform::iequals(*answer, "discard")))
      return false;
    if (platform::iequals(*answer, "save")) writeInPlace(*base);
  }
  tables.close(t);
  return true;
}

StatementPtr parseCloseTable(Parser& p, Tables& tables) {
  TableRef ref = parseTableRef(p);
  const bool interactive = p.acceptWord("Interactive");
  return statement([&tables, ref = std::move(ref), interactive](Interpreter& interp) {
    Table& t = tables.resolve(interp, ref);
    if (interactive)
      closeAsked(tables, t);
    else
      tables.close(t);
  });
}

// Interactive: the numbered tables from the first on, each edited one asked about; a cancel
// keeps that table and the tables after it open, and the tables without a number with them.
StatementPtr parseCloseAll(Parser& p, Tables& tables) {
  const bool interactive = p.acceptWord("Interactive");
  return statement([&tables, interactive](Interpreter&) {
    if (!interactive) return tables.closeAll();
    while (tables.count() > 0)
      if (!closeAsked(tables, *tables.listed().front())) return;
    tables.closeAll();
  });
}

// ---------------------------------------------------------------------------------------------
// Commit Table <t> [As <f> [Type NATIVE] [Charset <s>]] [Interactive]

StatementPtr parseCommitTable(Parser& p, Tables& tables) {
  TableRef ref = parseTableRef(p);
  ExprPtr as;
  ExprPtr charset;
  if (p.acceptWord("As")) {
    as = p.parseExpression();
    for (;;) {
      if (p.acceptWord("Type")) {
        p.expectWord("NATIVE");
      } else if (p.acceptWord("Charset")) {
        charset = p.parseExpression();
      } else {
        break;
      }
    }
  }
  p.acceptWord("Interactive");
  return statement([&tables, ref = std::move(ref), as = std::move(as),
                    charset = std::move(charset)](Interpreter& interp) {
    Table& t = tables.resolve(interp, ref);
    if (!as) {
      BaseTable& base = baseTable(t);
      t.checkEditable();
      if (base.edited() || base.unwritten()) writeInPlace(base);
      return;
    }
    // A packed copy in a new file; the table itself stays as it was.
    const std::string path = tables.resolveFile(fileText(interp, *as));
    if (tables.findByPath(path)) errors::cannotWrite(path);
    storage::WriteOptions options;
    options.keepDeleted = false;
    const auto* base = dynamic_cast<const BaseTable*>(&t);
    // Without a charset the copy takes its source's: a query's is that of the table it reads.
    const auto* source = dynamic_cast<const BaseTable*>(&t.mapTable());
    options.charset = charset ? fileText(interp, *charset)
                              : (source ? source->charset() : std::string("WindowsLatin1"));
    if (!charset && source) options.unnamedTexts = source->unnamedTexts();
    std::string encoding;
    if (!options.charset.empty() && !storage::encodingOfCharset(options.charset, encoding))
      errors::unknownCharset(path, options.charset);
    // A column name beyond ASCII must be one the copy's charset keeps (a query's worked-out
    // names, of ASCII, go to the driver as they always did).
    for (const Column& c : t.columns())
      if (!std::all_of(c.name.begin(), c.name.end(),
                       [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
        checkColumnName(c.name, options.textCharset());
    options.keepBounds = t.coordBounds() != std::array<double, 4>{0, 0, 0, 0};
    // A copy is as private as its source.
    if (base) options.modeSource = base->path();
    storage::writeTable(t, path, options);
  });
}

// Rollback Table <t>: the table as its files hold it.
StatementPtr parseRollbackTable(Parser& p, Tables& tables) {
  TableRef ref = parseTableRef(p);
  return statement([&tables, ref = std::move(ref)](Interpreter& interp) {
    BaseTable& base = baseTable(tables.resolve(interp, ref));
    if (!base.edited()) return;
    if (base.path().empty()) errors::cannotOpen(base.name());
    auto fresh = storage::readTable(base.path(), base.name());
    base.replaceContents(std::move(*fresh));
  });
}

// ---------------------------------------------------------------------------------------------
// Pack Table <t> {Graphic|Data|Graphic Data} [Interactive]

StatementPtr parsePackTable(Parser& p, Tables& tables) {
  TableRef ref = parseTableRef(p);
  bool graphic = false, data = false;
  for (;;) {
    if (!graphic && p.acceptWord("Graphic"))
      graphic = true;
    else if (!data && p.acceptWord("Data"))
      data = true;
    else
      break;
  }
  if (!graphic && !data) p.fail("Graphic");
  p.acceptWord("Interactive");
  return statement([&tables, ref = std::move(ref), data](Interpreter& interp) {
    Table& t = tables.resolve(interp, ref);
    BaseTable& base = baseTable(t);
    t.checkEditable();
    if (base.edited()) errors::unsavedEdits(t.name());
    if (data) base.pack();
    // Files this process wrote without a deleted record, and the table as read from them
    // since, are packed already: writing them again would give the same files.
    const bool packedAlready = !base.unwritten() && !base.path().empty() &&
                               !base.fileStamp().empty() &&
                               storage::tableStamp(base.path()) == base.fileStamp() &&
                               storage::writtenPacked(base.path());
    if (!base.path().empty() && !packedAlready) writeInPlace(base);
    if (data && tables.shownInWindow(t)) {
      tables.notePacked(t);
      tables.moveToEnd(t);
    }
  });
}

// Drop Table <t>: closes it and deletes its files.
StatementPtr parseDropTable(Parser& p, Tables& tables) {
  TableRef ref = parseTableRef(p);
  return statement([&tables, ref = std::move(ref)](Interpreter& interp) {
    Table& t = tables.resolve(interp, ref);
    std::string path;
    if (t.kind() == Table::Kind::Base) {
      t.checkEditable();
      path = t.path();
      if (auto* base = dynamic_cast<BaseTable*>(&t)) base->forgetUnwritten();
    }
    tables.close(t);
    if (!path.empty()) storage::deleteTableFiles(path);
  });
}

// ---------------------------------------------------------------------------------------------
// Create Table <name> (<coldef>, ...) [File <f>] [Type NATIVE] [Charset <s>]

StatementPtr parseCreateTable(Parser& p, Tables& tables) {
  std::string name = expectTableName(p);
  p.expectSym(Sym::LParen);
  std::vector<Column> columns;
  do {
    columns.push_back(parseColumnDef(p));
  } while (p.acceptSym(Sym::Comma));
  p.expectSym(Sym::RParen);
  ExprPtr file;
  ExprPtr charset;
  for (;;) {
    if (!file && p.acceptWord("File")) {
      file = p.parseExpression();
    } else if (p.acceptWord("Type")) {
      p.expectWord("NATIVE");
    } else if (!charset && p.acceptWord("Charset")) {
      charset = p.parseExpression();
    } else {
      break;
    }
  }
  return statement([&tables, name = std::move(name), columns = std::move(columns),
                    file = std::move(file), charset = std::move(charset)](Interpreter& interp) {
    tables.checkName(name);
    if (tables.find(name)) errors::tableExists(name);
    const std::string path = tables.resolveFile(file ? fileText(interp, *file) : name);
    // A file an open table uses is not overwritten.
    if (tables.findByPath(path)) errors::cannotWrite(path);
    const std::string set = charset ? fileText(interp, *charset) : std::string("WindowsLatin1");
    std::string encoding;
    if (!storage::encodingOfCharset(set, encoding)) errors::unknownCharset(path, set);
    checkColumnNames(columns, set);
    auto table = std::make_unique<BaseTable>(name, columns);
    table->setFile(path, tables.newTableCoordSys(), {0, 0, 0, 0}, set);
    storage::WriteOptions options;
    options.charset = set;
    std::string written;
    options.writtenStamp = &written;
    const auto bounds = storage::writeTable(*table, path, options);
    table->setFile(path, tables.newTableCoordSys(), bounds, set);
    table->setFileStamp(std::move(written));
    tables.add(std::move(table));
  });
}

// Create Index On <t> (<c>): recorded on the column and written with the table's files (at
// once when the table holds no unsaved edits, else by the next Commit).
StatementPtr parseCreateIndex(Parser& p, Tables& tables) {
  p.expectWord("On");
  TableRef ref = parseTableRef(p);
  p.expectSym(Sym::LParen);
  std::string column = p.expectName("column name");
  p.expectSym(Sym::RParen);
  return statement(
      [&tables, ref = std::move(ref), column = std::move(column)](Interpreter& interp) {
        BaseTable& base = baseTable(tables.resolve(interp, ref));
        base.checkEditable();
        const int k = base.columnIndex(column);
        if (k < 0) errors::unknownName(column);
        const Column& c = base.columns()[static_cast<size_t>(k)];
        if (c.indexed) return;
        // The driver would key a LargeInt's index on the stand-in Float it writes first.
        if (c.type == ColumnType::LargeInt) errors::cannotIndex(c.name);
        base.setIndexed(static_cast<size_t>(k));
        if (!base.edited() && !base.path().empty()) writeInPlace(base);
      });
}

// ---------------------------------------------------------------------------------------------
// Alter Table <t> ({Add <coldef>, ... | Modify <coldef>, ... | Drop <c>, ... |
//                   Rename <c> <c>, ...} ...)

struct AlterOp {
  enum class Kind : uint8_t { Add, Modify, Drop, Rename } kind;
  Column column;        // Add, Modify: the definition; Drop, Rename: the name
  std::string newName;  // Rename
};

StatementPtr parseAlterTable(Parser& p, Tables& tables) {
  TableRef ref = parseTableRef(p);
  p.expectSym(Sym::LParen);
  std::vector<AlterOp> ops;
  while (!p.peekSym(Sym::RParen)) {
    AlterOp::Kind kind;
    if (p.acceptWord("Add"))
      kind = AlterOp::Kind::Add;
    else if (p.acceptWord("Modify"))
      kind = AlterOp::Kind::Modify;
    else if (p.acceptWord("Drop"))
      kind = AlterOp::Kind::Drop;
    else if (p.acceptWord("Rename"))
      kind = AlterOp::Kind::Rename;
    else
      p.fail("Add");
    do {
      AlterOp op{kind, {}, {}};
      if (kind == AlterOp::Kind::Add || kind == AlterOp::Kind::Modify) {
        op.column = parseColumnDef(p);
      } else {
        op.column.name = p.expectName("column name");
        if (kind == AlterOp::Kind::Rename) op.newName = p.expectName("column name");
      }
      ops.push_back(std::move(op));
    } while (p.acceptSym(Sym::Comma));
  }
  p.expectSym(Sym::RParen);
  return statement([&tables, ref = std::move(ref), ops = std::move(ops)](Interpreter& interp) {
    BaseTable& base = baseTable(tables.resolve(interp, ref));
    base.checkEditable();
    // Every change is checked against the columns as the changes before it leave them, so the
    // statement changes all or nothing.
    std::vector<std::string> names;
    for (const Column& c : base.columns()) names.push_back(c.name);
    // The table's column each name stands for (-1: one the statement adds), and whether an
    // earlier change of the statement modified it already.
    std::vector<std::ptrdiff_t> origin(names.size());
    std::iota(origin.begin(), origin.end(), 0);
    std::vector<bool> modifiedBefore(names.size(), false);
    const auto position = [&](std::string_view name) -> std::ptrdiff_t {
      for (size_t k = 0; k < names.size(); ++k)
        if (platform::iequals(names[k], name)) return static_cast<std::ptrdiff_t>(k);
      return -1;
    };
    for (const AlterOp& op : ops) {
      const std::ptrdiff_t k = position(op.column.name);
      switch (op.kind) {
        case AlterOp::Kind::Add:
          if (k >= 0) errors::syntax(op.column.name, "new column name");
          checkColumnName(op.column.name, base.textCharset());
          names.push_back(op.column.name);
          origin.push_back(-1);
          modifiedBefore.push_back(false);
          break;
        case AlterOp::Kind::Modify: {
          if (k < 0) errors::unknownName(op.column.name);
          const auto at = static_cast<size_t>(k);
          // The stored values must fit the new type (an added column holds none yet; a column
          // modified twice is checked again when the second change is made).
          if (origin[at] >= 0 && !modifiedBefore[at])
            base.checkModify(static_cast<size_t>(origin[at]), op.column);
          modifiedBefore[at] = true;
          break;
        }
        case AlterOp::Kind::Drop:
          if (k < 0) errors::unknownName(op.column.name);
          names.erase(names.begin() + k);
          origin.erase(origin.begin() + k);
          modifiedBefore.erase(modifiedBefore.begin() + k);
          break;
        case AlterOp::Kind::Rename:
          if (k < 0) errors::unknownName(op.column.name);
          if (position(op.newName) >= 0 && !platform::iequals(op.newName, op.column.name))
            errors::syntax(op.newName, "new column name");
          checkColumnName(op.newName, base.textCharset());
          names[static_cast<size_t>(k)] = op.newName;
          break;
      }
    }
    for (const AlterOp& op : ops) {
      const auto k = static_cast<size_t>(base.columnIndex(op.column.name));
      switch (op.kind) {
        case AlterOp::Kind::Add:
          base.addColumn(op.column);
          break;
        case AlterOp::Kind::Modify:
          base.modifyColumn(k, op.column);
          break;
        case AlterOp::Kind::Drop:
          base.dropColumn(k);
          break;
        case AlterOp::Kind::Rename:
          base.renameColumn(k, op.newName);
          break;
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Set Table <t> {FastEdit <b> | Undo <b> | ReadOnly | UserMap <b> | UserBrowse <b> |
//                UserClose <b> | UserEdit <b> | UserRemoveMap <b> | UserDisplayMap <b>} ...

StatementPtr parseSetTable(Parser& p, Tables& tables) {
  TableRef ref = parseTableRef(p);
  using Flag = bool Table::Flags::*;
  static constexpr std::pair<std::string_view, Flag> kSwitches[] = {
      {"FastEdit", &Table::Flags::fastEdit},
      {"Undo", &Table::Flags::undo},
      {"UserMap", &Table::Flags::userMap},
      {"UserBrowse", &Table::Flags::userBrowse},
      {"UserClose", &Table::Flags::userClose},
      {"UserEdit", &Table::Flags::userEdit},
      {"UserRemoveMap", &Table::Flags::userRemoveMap},
      {"UserDisplayMap", &Table::Flags::userDisplayMap}};
  std::vector<std::pair<Flag, bool>> settings;
  for (;;) {
    if (p.acceptWord("ReadOnly")) {
      settings.emplace_back(&Table::Flags::readOnly, true);
      continue;
    }
    const Flag* flag = nullptr;
    for (const auto& [word, f] : kSwitches)
      if (p.peekWord(word)) flag = &f;
    if (!flag) break;
    p.advance();
    bool on;
    if (p.acceptWord("On"))
      on = true;
    else if (p.acceptWord("Off"))
      on = false;
    else
      p.fail("On");
    settings.emplace_back(*flag, on);
  }
  if (settings.empty()) p.fail("FastEdit");
  return statement(
      [&tables, ref = std::move(ref), settings = std::move(settings)](Interpreter& interp) {
        Table& t = tables.resolve(interp, ref);
        for (const auto& [flag, on] : settings) t.flags().*flag = on;
        // Out of fast-edit mode, edits are held unsaved again: the fast ones go to the files
        // first, so that a Rollback or Close cannot take them back.
        auto* base = dynamic_cast<BaseTable*>(&t);
        if (base && base->unwritten() && !t.flags().fastEdit) writeInPlace(*base);
      });
}

}  // namespace

void writeInPlace(BaseTable& t) {
  if (t.path().empty()) errors::cannotWrite(t.name());
  storage::WriteOptions options;
  options.keepDeleted = true;
  options.charset = t.charset();
  options.unnamedTexts = t.unnamedTexts();
  options.keepBounds = true;
  options.readStamp = t.fileStamp();
  std::string written;
  options.writtenStamp = &written;
  const auto bounds = storage::writeTable(t, t.path(), options);
  t.setFile(t.path(), t.coordSys(), bounds, t.charset());
  t.setFileStamp(std::move(written));
  t.markSaved();
}

void registerTableFileStatements(Interpreter& interp, Tables& tables) {
  Registry& r = interp.registry();
  const auto with = [&tables](StatementPtr (*parse)(Parser&, Tables&)) {
    return [&tables, parse](Parser& p) { return parse(p, tables); };
  };
  r.addStatement("Open Table", with(parseOpenTable));
  r.addStatement("Close Table", with(parseCloseTable));
  r.addStatement("Close All", with(parseCloseAll));
  r.addStatement("Commit Table", with(parseCommitTable));
  r.addStatement("Rollback Table", with(parseRollbackTable));
  r.addStatement("Pack Table", with(parsePackTable));
  r.addStatement("Drop Table", with(parseDropTable));
  r.addStatement("Create Table", with(parseCreateTable));
  r.addStatement("Create Index", with(parseCreateIndex));
  r.addStatement("Alter Table", with(parseAlterTable));
  r.addStatement("Set Table", with(parseSetTable));
}

}  // namespace standins::mapinfo
