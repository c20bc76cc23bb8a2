// Columns, rows and cursors of tables, the set of open tables with their numbers and names,
// table references and file names as statements give them.
#include "standins/mapinfo/tables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os/files.h"
#include "platform/text.h"
#include "standins/mapinfo/charset.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/lexer.h"
#include "standins/mapinfo/parser.h"

namespace standins::mapinfo {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Objects.

std::string_view objectKindName(ObjectKind kind) noexcept {
  // Gives each kind the name shown to users, so Rounded Rectangle carries a space. A value outside
  // the listed kinds falls through to the empty name.
  switch (kind) {
    case ObjectKind::Arc:
      return "Arc";
    case ObjectKind::Ellipse:
      return "Ellipse";
    case ObjectKind::Line:
      return "Line";
    case ObjectKind::Polyline:
      return "Polyline";
    case ObjectKind::Point:
      return "Point";
    case ObjectKind::Frame:
      return "Frame";
    case ObjectKind::Region:
      return "Region";
    case ObjectKind::Rectangle:
      return "Rectangle";
    case ObjectKind::RoundedRectangle:
      return "Rounded Rectangle";
    case ObjectKind::Text:
      return "Text";
    case ObjectKind::Multipoint:
      return "Multipoint";
    case ObjectKind::Collection:
      return "Collection";
  }
  return "";
}

// Picks the kind from the geometry and the driver's style text. A point counts as Text only when
// its style, with spaces trimmed, starts with LABEL( in any case. A line string of exactly 2
// points is a Line, and of any other count a Polyline. Polygon and MultiPolygon are both a Region,
// and every type not listed, collections included, is a Collection.
ObjectKind objectKindOf(const OGRGeometry& geometry, std::string_view driverStyle) noexcept {
  // wkbFlatten drops the Z and M flags, so a 3D point or line picks the same kind as its 2D form.
  switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint:
      return platform::istartsWith(platform::trim(driverStyle), "LABEL(") ? ObjectKind::Text
                                                                          : ObjectKind::Point;
    case wkbLineString:
      return geometry.toLineString()->getNumPoints() == 2 ? ObjectKind::Line : ObjectKind::Polyline;
    case wkbMultiLineString:
      return ObjectKind::Polyline;
    case wkbPolygon:
    case wkbMultiPolygon:
      return ObjectKind::Region;
    case wkbMultiPoint:
      return ObjectKind::Multipoint;
    default:
      return ObjectKind::Collection;
  }
}

GeometryObject::GeometryObject(ObjectKind kind, OGRGeometryUniquePtr geometry, std::string style,
                               std::string driverStyle)
    : kind_(kind),
      geometry_(std::move(geometry)),
      style_(std::move(style)),
      driverStyle_(std::move(driverStyle)) {
  // The envelope is computed once here and read later by boxOf for the spatial index. The geometry
  // is dereferenced, so it must not be null.
  geometry_->getEnvelope(&envelope_);
}

// ---------------------------------------------------------------------------------------------
// Columns.

std::string_view columnTypeName(ColumnType type) noexcept {
  switch (type) {
    case ColumnType::Char:
      return "Char";
    case ColumnType::Decimal:
      return "Decimal";
    case ColumnType::Float:
      return "Float";
    case ColumnType::Integer:
      return "Integer";
    case ColumnType::SmallInt:
      return "SmallInt";
    case ColumnType::Date:
      return "Date";
    case ColumnType::Logical:
      return "Logical";
    case ColumnType::LargeInt:
      return "LargeInt";
    case ColumnType::Time:
      return "Time";
    case ColumnType::DateTime:
      return "DateTime";
  }
  return "";
}

// Matches the name against each type's name without regard to case, so "decimal" gives Decimal. A
// name that matches none gives nullopt.
std::optional<ColumnType> columnTypeOfName(std::string_view name) noexcept {
  for (ColumnType type :
       {ColumnType::Char, ColumnType::Decimal, ColumnType::Float, ColumnType::Integer,
        ColumnType::SmallInt, ColumnType::Date, ColumnType::Logical, ColumnType::LargeInt,
        ColumnType::Time, ColumnType::DateTime})
    if (platform::iequals(name, columnTypeName(type))) return type;
  return std::nullopt;
}

namespace {

// A Decimal column's number as the file writes it: the decimals after the point.
std::string decimalText(double x, int32_t decimals) {
  // %f writes every digit before the point, so a huge number can need more room than this buffer
  // has.
  char buf[400];
  const int n = std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 30), x);
  // snprintf returns the length it would have written, which can exceed the buffer. The length is
  // capped to what was actually written, and a negative result, meaning an error, gives an empty
  // text. Example: x 12.35 with decimals 2 gives "12.35".
  return std::string(buf, n > 0 ? std::min(static_cast<size_t>(n), sizeof buf - 1) : 0);
}

// The digits of a number's text from its first one other than 0.
size_t significantDigits(std::string_view text) {
  // Non-digits such as the sign and the point are skipped but do not reset the count. Zeros count
  // once a nonzero digit has been seen. Example: "0.0450" counts 4, 5 and the trailing 0, giving
  // 3.
  size_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || (n == 0 && c == '0')) continue;
    ++n;
  }
  return n;
}

}  // namespace

// Fixes how the column stores text for the given table charset: whether stored as UTF-8, the
// character repertoire if the charset has one, and that the column now belongs to a file. accept
// relies on all three.
void Column::takeCharset(std::string_view tableCharset) {
  utf8 = charset::storesUtf8(tableCharset);
  repertoire = charset::Repertoire::of(tableCharset);
  inFile = true;
}

// Turns any value into the form this column stores, or raises through errors. Char cuts and checks
// the text, Decimal rounds and checks the width, and date types take a blank string as empty.
Value Column::accept(const Value& v) const {
  switch (type) {
    case ColumnType::Char: {
      // A number or other value becomes its text before it is cut to the width.
      std::string s = v.isString() ? v.string() : convert(v, Type::String).string();
      // A column declared wider than the file's field holds no more than the field either.
      const bool wide = inFile && width > kFieldBytes;
      // The byte count before the cut, kept only to report the original size if the cut text still
      // overflows the field.
      const size_t given = wide ? charset::storedBytes(s, utf8) : 0;
      // A negative width is treated as 0. fitOffset decides where the cut falls, given how the
      // text is stored. Trailing spaces are then dropped, so "ab  " is stored as "ab".
      s.resize(charset::fitOffset(s, static_cast<size_t>(std::max(width, 0)), utf8));
      while (!s.empty() && s.back() == ' ') s.pop_back();
      // The file would lose what its charset lacks: the session never holds it either.
      if (repertoire)
        if (const std::string lacking = repertoire->missing(s); !lacking.empty())
          errors::charsetLacks(name, lacking, repertoire->name());
      // Checked after the cut: a column wider than kFieldBytes can still hold text that overflows
      // the file's field.
      if (wide && charset::storedBytes(s, utf8) > static_cast<size_t>(kFieldBytes))
        errors::textTooLong(name, given, kFieldBytes);
      return Value(std::move(s));
    }
    case ColumnType::Integer:
      return convert(v, Type::Integer);
    case ColumnType::SmallInt:
      return convert(v, Type::SmallInt);
    case ColumnType::Float:
      return convert(v, Type::Float);
    case ColumnType::Decimal: {
      // Decimals are clamped to 0..15 for the rounding, matching the 15-digit limit below.
      // Example: 12.3456 with decimals 2 becomes round(1234.56)/100, which is 12.35.
      const double x = convert(v, Type::Float).number();
      const double scale = std::pow(10.0, std::clamp(decimals, 0, 15));
      double rounded = std::round(x * scale) / scale;
      // Example: -0.0004 with 3 decimals rounds to negative zero, which would print with a sign.
      if (rounded == 0) rounded = 0;  // no "-0.000"
      // The file holds the number as text of the column's width, sign and point included: a
      // number that does not fit is refused here, never at the save.
      if (!std::isfinite(rounded)) errors::overflow();
      const std::string text = decimalText(rounded, decimals);
      // The width counts the sign and the point. Example: Decimal(6,2) accepts 123.456 as
      // "123.46", six characters, but refuses -123.456 as "-123.46", seven.
      if (text.size() > static_cast<size_t>(width)) errors::overflow();
      // A number keeps 15 digits exactly: more would be stored as other digits than given.
      if (significantDigits(text) > static_cast<size_t>(kDecimalDigits))
        errors::inexactDecimal(name, v.isString() ? platform::trim(v.string()) : v.text(),
                               kDecimalDigits);
      // The stored value carries the decimals, so it prints with the column's precision.
      return Value(Decimal{rounded, decimals});
    }
    case ColumnType::Date:
    case ColumnType::Time:
    case ColumnType::DateTime:
      // "" gives no date or time.
      if (v.isString() && platform::trim(v.string()).empty()) return empty();
      // Each date or time column converts to the value type of the same name.
      return convert(v, type == ColumnType::Date   ? Type::Date
                        : type == ColumnType::Time ? Type::Time
                                                   : Type::DateTime);
    case ColumnType::Logical:
      return convert(v, Type::Logical);
    case ColumnType::LargeInt:
      return convert(v, Type::LargeInt);
  }
  // Reached only when the type holds none of the listed values.
  errors::typeMismatch();
}

// The blank value of each type. It fills existing rows when a column is added, deleted rows when a
// column is modified, and blank date or time strings.
Value Column::empty() const {
  switch (type) {
    case ColumnType::Char:
      return Value(std::string());
    case ColumnType::Integer:
      return Value(int32_t{0});
    case ColumnType::SmallInt:
      return Value(int16_t{0});
    case ColumnType::Float:
      return Value(0.0);
    case ColumnType::Decimal:
      return Value(Decimal{0, decimals});
    case ColumnType::Date:
      return Value(Date{});
    case ColumnType::Logical:
      return Value(false);
    case ColumnType::LargeInt:
      return Value(int64_t{0});
    case ColumnType::Time:
      return Value(Time{});
    case ColumnType::DateTime:
      return Value(DateTime{});
  }
  return Value();
}

// Converts an existing value for Alter Table ... Modify. Any refusal by accept, caught as
// platform::Error, is reported as a loss naming the new declaration and the old text.
Value Column::convertForAlter(const Value& v) const {
  const auto refuse = [&] { errors::modifyLoses(name, declaration(), v.text()); };
  Value out;
  try {
    out = accept(v);
  } catch (const platform::Error&) {
    refuse();
  }
  // A text is kept whole (a number as its text), never cut to the new width.
  if (type == ColumnType::Char) {
    // The stored text must equal the whole given text less its trailing spaces. Example: "Hello
    // world" into Char(5) is stored as "Hello" and so is refused. A number's text is held to the
    // same rule.
    std::string given = v.isString() ? v.string() : v.text();
    while (!given.empty() && given.back() == ' ') given.pop_back();
    if (out.string() != given) refuse();
  }
  return out;
}

// Gives text such as Char(20) or Decimal(8,2). Every other type is its bare name.
std::string Column::declaration() const {
  std::string text(columnTypeName(type));
  if (type == ColumnType::Char) text += "(" + std::to_string(width) + ")";
  if (type == ColumnType::Decimal)
    text += "(" + std::to_string(width) + "," + std::to_string(decimals) + ")";
  return text;
}

// ---------------------------------------------------------------------------------------------
// Tables.

namespace {

// Sessions may live on several threads of one process (tests): the count is shared.
uint64_t nextSerial() noexcept {
  // Starts at 0 and pre-increments, so the first table gets serial 1. The atomic keeps serials
  // distinct across threads.
  static std::atomic<uint64_t> next{0};
  return ++next;
}

}  // namespace

Table::Table(std::string name, Kind kind, std::vector<Column> columns)
    : name_(std::move(name)), kind_(kind), serial_(nextSerial()), columns_(std::move(columns)) {
  // The name index must match columns_ before any lookup, here and after every change to the
  // columns.
  columnsChanged();
}

void Table::columnsChanged() {
  columnIndex_.clear();
  // The first of two columns of the same name wins.
  for (size_t k = 0; k < columns_.size(); ++k) columnIndex_.emplace(columns_[k].name, k);
}

// Finds a column by name first. Failing that, it tries the colN form, whose prefix matches in any
// case and whose number is 1-based, so "COL3" gives index 2. "col0", "col", "col3x" and numbers
// past the last column give -1.
int Table::columnIndex(std::string_view name) const noexcept {
  if (auto it = columnIndex_.find(name); it != columnIndex_.end())
    return static_cast<int>(it->second);
  if (name.size() > 3 && NoCaseEqual{}(name.substr(0, 3), "col")) {
    size_t n = 0;
    for (char c : name.substr(3)) {
      // Stops as soon as n exceeds the column count, so a long run of digits cannot overflow n.
      if (c < '0' || c > '9' || n > columns_.size()) return -1;
      n = n * 10 + static_cast<size_t>(c - '0');
    }
    if (n >= 1 && n <= columns_.size()) return static_cast<int>(n - 1);
  }
  return -1;
}

// obj and rowid are tried before the columns, so a column with either name cannot be read this
// way. A row id must be in 1..rowCount.
Value Table::read(int32_t id, std::string_view column) const {
  const NoCaseEqual same;
  if (same(column, "obj")) return Value(object(id));
  if (same(column, "rowid")) return Value(id);
  const int k = columnIndex(column);
  if (k < 0) {
    std::string full = name_;
    full += '.';
    full += column;
    errors::unknownName(full);
  }
  return value(id, static_cast<size_t>(k));
}

// A read-only table refuses every edit. Mappability is checked only when the edit sets an object.
void Table::checkEditable(bool withObject) const {
  if (flags_.readOnly) errors::readOnly(name_);
  if (withObject && !mappable()) errors::notMappable(name_);
}

// Merges the envelopes of live rows that hold a non-empty geometry object. Rows with no object or
// another object kind are skipped. out is written only when some row was merged, and the return
// says whether it was.
bool Table::objectBounds(std::array<double, 4>& out) const {
  bool any = false;
  OGREnvelope all;
  const int32_t n = rowCount();
  for (int32_t id = firstLiveRow(); id <= n; ++id) {
    if (!isLive(id)) continue;
    const ObjectPtr o = object(id);
    const auto* g = dynamic_cast<const GeometryObject*>(o.get());
    if (!g || g->geometry().IsEmpty()) continue;
    OGREnvelope e;
    g->geometry().getEnvelope(&e);
    all.Merge(e);
    any = true;
  }
  if (any) out = {all.MinX, all.MinY, all.MaxX, all.MaxY};
  return any;
}

void Table::setStorage(std::string path, std::string coordSys, std::array<double, 4> bounds) {
  path_ = std::move(path);
  coordSys_ = std::move(coordSys);
  coordBounds_ = bounds;
}

// The cursor is 0 before the first row and n+1 past the last. Deleted rows are skipped in the
// direction of travel. Example: 5 rows, rows 4 and 5 deleted, cursor 3: Next walks 4, 5 and 6 and
// ends past the end at 6. A Prev from there comes back to 3.
void Table::fetch(Fetch how) {
  const int32_t n = rowCount();
  int32_t id = 0;
  int step = 1;
  switch (how) {
    case Fetch::First:
      id = 1;
      break;
    case Fetch::Next:
      id = cursor_ + 1;
      break;
    case Fetch::Last:
      id = n;
      step = -1;
      break;
    case Fetch::Prev:
      // A cursor past the end is taken as n+1, so Prev from there starts at the last row.
      id = std::min(cursor_, n + 1) - 1;
      step = -1;
      break;
  }
  while (id >= 1 && id <= n && !isLive(id)) id += step;
  if (id >= 1 && id <= n) {
    cursor_ = id;
    eot_ = false;
    return;
  }
  // Past the end (or before the start, going back): no current row.
  cursor_ = how == Fetch::Prev ? 0 : n + 1;
  eot_ = true;
}

// Unlike fetch, this does not skip deleted rows: a deleted id in range becomes current, and its
// values then read as empty. An id below 1 goes before the start; one above n goes past the end.
void Table::fetchRecord(int64_t id) {
  const int32_t n = rowCount();
  if (id >= 1 && id <= n) {
    cursor_ = static_cast<int32_t>(id);
    eot_ = false;
    return;
  }
  cursor_ = id < 1 ? 0 : n + 1;
  eot_ = true;
}

// The revision rises on every change. The table joins its owner's edited list at most once until
// takeEdited clears listedEdited_.
void Table::touch() {
  ++revision_;
  if (owner_ && !listedEdited_) {
    owner_->edited_.push_back(this);
    listedEdited_ = true;
  }
}

// ---------------------------------------------------------------------------------------------
// Base tables.

BaseTable::BaseTable(std::string name, std::vector<Column> columns)
    : Table(std::move(name), Kind::Base, std::move(columns)) {
  // Columns must take the table's charset before accept can check text against it.
  applyCharset();
}

void BaseTable::applyCharset() {
  for (Column& c : mutableColumns()) c.takeCharset(textCharset());
}

// A deleted row reads as an empty string whatever the column's type. id must be in 1..rowCount.
Value BaseTable::value(int32_t id, size_t column) const {
  const Row& r = rows_[static_cast<size_t>(id - 1)];
  if (r.deleted) return Value(std::string());
  return r.values[column];
}

ObjectPtr BaseTable::object(int32_t id) const {
  const Row& r = rows_[static_cast<size_t>(id - 1)];
  return r.deleted ? ObjectPtr{} : r.object;
}

// A value alone never needs the table to be mappable, only not read-only.
void BaseTable::setValue(int32_t id, size_t column, Value v) {
  checkEditable();
  row(id).values[column] = std::move(v);
  noteEdit();
}

// Clearing an object with null passes even on a table that is not mappable. The row is re-indexed
// because its box changes.
void BaseTable::setObject(int32_t id, ObjectPtr object) {
  checkEditable(object != nullptr);
  row(id).object = std::move(object);
  indexRow(id);
  noteEdit();
}

// Deleting an already deleted row does nothing. Ids are not renumbered: the row stays in place,
// marked deleted, until pack.
void BaseTable::deleteRow(int32_t id) {
  checkEditable();
  Row& r = row(id);
  if (r.deleted) return;
  r.deleted = true;
  r.object.reset();
  indexRow(id);
  noteEdit();
}

// The new row's id is the row count after the append, which is also the value returned.
int32_t BaseTable::insertRow(std::vector<Value> values, ObjectPtr object) {
  checkEditable(object != nullptr);
  rows_.push_back(Row{std::move(values), std::move(object), false});
  indexRow(rowCount());
  noteEdit();
  return rowCount();
}

namespace {

// Only geometry objects have a box, taken from the envelope cached at construction. A null or
// other object gives false.
bool boxOf(const ObjectPtr& object, IndexBox& box) {
  const auto* g = dynamic_cast<const GeometryObject*>(object.get());
  if (!g) return false;
  const OGREnvelope& e = g->envelope();
  box = IndexBox{e.MinX, e.MinY, e.MaxX, e.MaxY};
  return true;
}

}  // namespace

// Under fast edit, changes made while the table has no ordinary edits are marked unwritten and go
// to its files at close. Once edited_ is set, further changes stay ordinary edits.
void BaseTable::noteEdit() {
  if (flags().fastEdit && !edited_)
    unwritten_ = true;
  else
    edited_ = true;
  touch();
}

void BaseTable::indexRow(int32_t id) {
  // Until the index is first built there is nothing to keep current. spatialIndex builds it from
  // all rows at that time.
  if (!index_.built()) return;
  const Row& r = row(id);
  IndexBox box;
  const bool has = !r.deleted && boxOf(r.object, box);
  index_.set(id, has, box);
}

// Built lazily on the first call, from every row. Deleted rows and rows with no geometry get a
// zero flag. Later inserts, deletes and object changes keep it current through indexRow.
TableIndex* BaseTable::spatialIndex() const {
  if (!index_.built()) {
    std::vector<IndexBox> boxes(rows_.size());
    std::vector<uint8_t> has(rows_.size(), 0);
    for (size_t k = 0; k < rows_.size(); ++k)
      has[k] = !rows_[k].deleted && boxOf(rows_[k].object, boxes[k]);
    index_.build(std::move(boxes), std::move(has));
  }
  return &index_;
}

void BaseTable::setFile(std::string path, std::string coordSys, std::array<double, 4> bounds,
                        std::string charset) {
  // The charset is applied after the new path so columns refresh their UTF-8 flag and repertoire
  // from the file's charset.
  setStorage(std::move(path), std::move(coordSys), bounds);
  charset_ = std::move(charset);
  applyCharset();
}

// Takes the columns, rows and file details of a freshly read table while keeping this one's name,
// number and owner. The name index is rebuilt before the charset is applied. The cached first live
// row, the index and the cursor all described the old rows, so they are reset. The table is then
// clean but still touched.
void BaseTable::replaceContents(BaseTable&& from) {
  mutableColumns() = std::move(from.mutableColumns());
  columnsChanged();
  rows_ = std::move(from.rows_);
  liveFrom_ = 1;
  index_.reset();
  metadata_ = std::move(from.metadata_);
  unnamedTexts_ = std::move(from.unnamedTexts_);
  setFile(from.path(), from.coordSys(), from.coordBounds(), from.charset_);
  fileStamp_ = std::move(from.fileStamp_);
  edited_ = false;
  resetCursor();
  touch();
}

int32_t BaseTable::firstLiveRow() const {
  // Rows are appended, and only Pack and Rollback bring a deleted row back or renumber.
  const int32_t n = rowCount();
  while (liveFrom_ <= n && rows_[static_cast<size_t>(liveFrom_ - 1)].deleted) ++liveFrom_;
  return liveFrom_;
}

void BaseTable::pack() {
  // Drops deleted rows, so later rows get new ids. The cached first live row, the index and the
  // cursor all held old ids.
  std::erase_if(rows_, [](const Row& r) { return r.deleted; });
  liveFrom_ = 1;
  index_.reset();
  resetCursor();
  touch();
}

void BaseTable::addColumn(Column c) {
  c.takeCharset(charset_);
  // Every existing row gets the new column's blank value, so rows keep one value per column.
  for (Row& r : rows_) r.values.push_back(c.empty());
  mutableColumns().push_back(std::move(c));
  columnsChanged();
  noteEdit();
}

void BaseTable::dropColumn(size_t k) {
  // k must be a valid column index. The value is removed from every row before the column itself.
  for (Row& r : rows_) r.values.erase(r.values.begin() + static_cast<std::ptrdiff_t>(k));
  mutableColumns().erase(mutableColumns().begin() + static_cast<std::ptrdiff_t>(k));
  columnsChanged();
  noteEdit();
}

namespace {

// The column an Alter Table ... Modify makes of `old` (its name, index and charset kept).
Column modified(const Column& old, Column c, std::string_view tableCharset) {
  // Keeps the old name and index flag and takes the table charset. An indexed column cannot become
  // LargeInt.
  c.name = old.name;
  c.indexed = old.indexed;
  c.takeCharset(tableCharset);
  if (c.indexed && c.type == ColumnType::LargeInt) errors::cannotIndex(c.name);
  return c;
}

}  // namespace

// A dry run of modifyColumn. It raises at the first live row whose value would be refused, and
// changes nothing.
void BaseTable::checkModify(size_t k, const Column& c) const {
  const Column column = modified(columns()[k], c, charset_);
  for (const Row& r : rows_)
    if (!r.deleted) column.convertForAlter(r.values[k]);
}

void BaseTable::modifyColumn(size_t k, Column c) {
  c = modified(columns()[k], std::move(c), charset_);
  // Every value converted before any is stored: a refusal leaves the table as it was. A
  // deleted row's values are never read again.
  std::vector<Value> values;
  values.reserve(rows_.size());
  // Deleted rows get the blank value instead of a conversion, so they can never cause a refusal.
  for (const Row& r : rows_) values.push_back(r.deleted ? c.empty() : c.convertForAlter(r.values[k]));
  for (size_t r = 0; r < rows_.size(); ++r) rows_[r].values[k] = std::move(values[r]);
  mutableColumns()[k] = std::move(c);
  noteEdit();
}

void BaseTable::renameColumn(size_t k, std::string name) {
  // The name index is rebuilt. A name already in use stays findable only for the first column
  // holding it.
  mutableColumns()[k].name = std::move(name);
  columnsChanged();
  noteEdit();
}

// ---------------------------------------------------------------------------------------------
// References and row scopes.

TableRef parseTableRef(Parser& p) {
  // A bare name, a quoted string and an integer give the three forms of reference. Any other token
  // fails as a missing table name. The token is consumed only after it has been read.
  const Token& t = p.peek();
  TableRef ref;
  switch (t.kind) {
    case TokenKind::Name:
      ref.name = std::string(p.tokenText(t));
      break;
    case TokenKind::String:
      ref.form = TableRef::Form::Quoted;
      ref.name = stringValue(p.source(), t);
      break;
    case TokenKind::Integer:
      ref.form = TableRef::Form::Number;
      ref.number = static_cast<int32_t>(t.number);
      break;
    default:
      p.fail("table name");
  }
  p.advance();
  return ref;
}

// Looks up names in the same order as Table::read, obj, then rowid, then columns, but answers
// false rather than raising, so another scope can try the name.
bool RowScope::lookup(std::string_view name, Value& out) const {
  if (platform::iequals(name, "obj")) {
    out = Value(table_->object(id_));
    return true;
  }
  if (platform::iequals(name, "rowid")) {
    out = Value(id_);
    return true;
  }
  const int k = table_->columnIndex(name);
  if (k < 0) return false;
  out = table_->value(id_, static_cast<size_t>(k));
  return true;
}

bool RowScope::rowOf(const Table& t, int32_t& id) const {
  // Matches by identity: another table with the same name does not count.
  if (&t != table_) return false;
  id = id_;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The open tables.

Tables::Tables() {
  // Errors are ignored, and a failing call leaves an empty path.
  std::error_code ec;
  currentFolder_ = fs::current_path(ec).string();
  tempRoot_ = fs::temp_directory_path(ec).string();
}

Tables::~Tables() = default;

Table* Tables::find(std::string_view name) const noexcept {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

// Numbers are 1-based and cover only numbered tables. Zero, negative and too-large numbers give
// null.
Table* Tables::at(int64_t number) const noexcept {
  if (number < 1 || number > static_cast<int64_t>(listed_.size())) return nullptr;
  return listed_[static_cast<size_t>(number - 1)];
}

// Compares weakly canonical forms, so "a/../b.tab" finds an open "b.tab". Each table's canonical
// form is cached and recomputed only when its path changes. Unnumbered tables are searched too.
Table* Tables::findByPath(std::string_view path) const {
  if (path.empty()) return nullptr;
  std::error_code ec;
  const std::string wanted = fs::weakly_canonical(fs::path(path), ec).string();
  for (const auto& t : owned_) {
    if (t->path().empty()) continue;
    CanonicalPath& known = canonical_[t.get()];
    if (known.path != t->path()) {
      known.path = t->path();
      known.canonical = fs::weakly_canonical(fs::path(known.path), ec).string();
    }
    if (known.canonical == wanted) return t.get();
  }
  return nullptr;
}

// A second table with an open name is refused. Numbered tables get the next number, which is the
// size of the list.
Table& Tables::add(std::unique_ptr<Table> table, bool numbered) {
  if (find(table->name())) errors::tableExists(table->name());
  Table& t = *table;
  owned_.push_back(std::move(table));
  byName_.emplace(t.name(), &t);
  t.owner_ = this;
  if (numbered) {
    listed_.push_back(&t);
    t.number_ = static_cast<int32_t>(listed_.size());
  }
  return t;
}

namespace {

// A table's fast edits reach its files before it closes. MapInfo wrote them as they were made,
// so a write refused now (the files changed on disk since) is told, not raised: the close
// goes on.
void writeUnwritten(const Tables& tables, Table& table) {
  // Only base tables with unwritten fast edits and a file are written.
  auto* base = dynamic_cast<BaseTable*>(&table);
  if (!base || !base->unwritten() || base->path().empty()) return;
  try {
    writeInPlace(*base);
  } catch (const platform::Error& e) {
    tables.notice("Table " + table.name() + " was not written: " + e.text());
  }
}

}  // namespace

void Tables::writeFastEdits() {
  // Writes the fast edits of every open table, numbered or not, without closing any.
  for (const std::unique_ptr<Table>& t : owned_) writeUnwritten(*this, *t);
}

void Tables::close(Table& table) {
  // The write comes first, while the table is still fully registered.
  writeUnwritten(*this, table);
  // Listeners may close further tables (the queries on this one) before it goes.
  const auto listeners = closing_;
  // The listeners run over a copy, since a listener's own closes can run this loop again before
  // this one ends.
  for (const auto& listener : listeners) listener(table);
  std::erase(listed_, &table);
  if (table.listedEdited_) std::erase(edited_, &table);
  byName_.erase(table.name());
  canonical_.erase(&table);
  std::erase_if(owned_, [&](const std::unique_ptr<Table>& t) { return t.get() == &table; });
  // Later tables move down one number. Example: closing table 2 of 4 makes table 3 number 2 and
  // table 4 number 3.
  renumber();
}

// Closes from the last owned table. The emptiness check repeats, since listeners may close other
// tables too.
void Tables::closeAll() {
  while (!owned_.empty()) close(*owned_.back());
}

// An unnumbered table is left alone. A numbered one takes the last number, and the tables after it
// move down one.
void Tables::moveToEnd(Table& table) {
  if (std::find(listed_.begin(), listed_.end(), &table) == listed_.end()) return;
  std::erase(listed_, &table);
  listed_.push_back(&table);
  renumber();
}

// Hands over the edited list and clears each table's flag, so its next touch lists it again.
std::vector<Table*> Tables::takeEdited() {
  std::vector<Table*> taken = std::move(edited_);
  edited_.clear();
  for (Table* t : taken) t->listedEdited_ = false;
  return taken;
}

void Tables::renumber() noexcept {
  for (size_t k = 0; k < listed_.size(); ++k) listed_[k]->number_ = static_cast<int32_t>(k + 1);
}

// A bare name goes through variables first. A quoted name is only ever a table name, and a number
// is a position in the open list.
Table& Tables::resolve(Interpreter& interp, const TableRef& ref) const {
  switch (ref.form) {
    case TableRef::Form::Bare:
      return resolveName(interp, ref.name);
    case TableRef::Form::Quoted:
      if (Table* t = find(ref.name)) return *t;
      errors::tableNotOpen(ref.name);
    case TableRef::Form::Number:
      if (Table* t = at(ref.number)) return *t;
      errors::tableNotOpen(std::to_string(ref.number));
  }
  errors::tableNotOpen(ref.name);
}

// A bare name is resolved without evaluating it, so a table name that is no variable still works.
// Any other expression is evaluated, and its value names or numbers the table.
Table& Tables::resolve(EvalContext& ctx, const Expr& e) const {
  if (e.kind() == ExprKind::Name)
    return resolveName(ctx.interp, static_cast<const NameExpr&>(e).name());
  return resolveValue(e.eval(ctx));
}

// A variable shadows a table of the same name when it is an alias or holds a string or a number. A
// variable of any other type is passed over, and the name is looked up as a table.
Table& Tables::resolveName(Interpreter& interp, std::string_view name) const {
  if (const Variable* var = interp.variables().find(name)) {
    if (var->type == Type::Alias || var->value.isString()) return resolveValue(var->value);
    if (var->value.isNumber()) return resolveValue(var->value);
  }
  if (Table* t = find(name)) return *t;
  errors::tableNotOpen(name);
}

// A string is a table name and a number a table's position, rounded to a whole number. Any other
// value is a type mismatch.
Table& Tables::resolveValue(const Value& v) const {
  if (v.isString()) {
    if (Table* t = find(v.string())) return *t;
    errors::tableNotOpen(v.string());
  }
  if (v.isNumber()) {
    if (Table* t = at(roundToWhole(v.number()))) return *t;
    errors::tableNotOpen(v.text());
  }
  errors::typeMismatch();
}

// ---------------------------------------------------------------------------------------------
// Names and files.

void Tables::checkName(std::string_view name) const {
  // The length limit applies only while nameLimit_ is set, and counts through charset::length.
  if (!isTableName(name)) errors::invalidTableName(name);
  if (nameLimit_ && charset::length(name) > kNameLimit) errors::tableNameTooLong(name);
}

// Makes a table name from the file's stem. Non-ASCII bytes are kept, so multibyte names survive,
// and every other disallowed character becomes '_'. A leading digit gets a '_' before it, and '~'
// is kept only first. Example: "3 roads-v2.tab" gives "_3_roads_v2"; an empty stem gives "_".
std::string Tables::nameOfFile(std::string_view path) {
  std::string stem = fs::path(std::string(path)).stem().string();
  std::string name;
  for (size_t i = 0; i < stem.size(); ++i) {
    const auto c = static_cast<unsigned char>(stem[i]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
    const bool digit = c >= '0' && c <= '9';
    if (i == 0 && digit) name += '_';
    if (letter || digit || c == '_' || (i == 0 && c == '~'))
      name += static_cast<char>(c);
    else
      name += '_';
  }
  return name.empty() ? std::string("_") : name;
}

// Appends _2, _3 and so on until the name is free. Example: with Roads and Roads_2 open, Roads
// gives Roads_3.
std::string Tables::freeName(std::string_view name) const {
  if (!find(name)) return std::string(name);
  for (int k = 2;; ++k) {
    std::string candidate = std::string(name) + "_" + std::to_string(k);
    if (!find(candidate)) return candidate;
  }
}

namespace {

// The path with each component that does not exist as written replaced by an entry of its
// folder that differs only in case.
fs::path lookupWithoutCase(const fs::path& path) {
  std::error_code ec;
  fs::path found = path.root_path();
  bool searching = true;
  for (const fs::path& part : path.relative_path()) {
    fs::path next = found / part;
    if (searching && !fs::exists(next, ec)) {
      bool matched = false;
      for (fs::directory_iterator it(found, ec), end; !ec && it != end; it.increment(ec)) {
        if (platform::os::sameName(it->path().filename().string(), part.string())) {
          next = it->path();
          matched = true;
          break;
        }
      }
      searching = matched;
    }
    found = std::move(next);
  }
  return found;
}

}  // namespace

// Backslashes become slashes, and relative paths are taken from currentFolder_. A file name with
// no dot gets ".tab". Example: "data\Roads" gives currentFolder_/data/Roads.tab. Case is searched
// for only when the exact path does not exist.
std::string Tables::resolveFile(std::string_view text) const {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\\', '/');
  fs::path p(s);
  if (p.is_relative()) p = fs::path(currentFolder_) / p;
  p = p.lexically_normal();
  if (p.filename().string().find('.') == std::string::npos) p += ".tab";
  std::error_code ec;
  if (!fs::exists(p, ec)) p = lookupWithoutCase(p);
  return p.string();
}

// Returns a path without extension under dir, or under tempRoot_/temp by default, creating the
// folder. The name is one that no file in the folder and no open table's path uses.
std::string Tables::tempFileName(std::string_view dir) {
  fs::path folder;
  if (dir.empty()) {
    folder = fs::path(tempRoot_) / "temp";
  } else {
    std::string s(dir);
    std::replace(s.begin(), s.end(), '\\', '/');
    folder = fs::path(s);
    if (folder.is_relative()) folder = fs::path(currentFolder_) / folder;
    folder = folder.lexically_normal();
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Names in use: any file the folder held when first asked, whatever its extension, and any
  // name whose table files exist now. Listing the folder at each call would cost in proportion
  // to the scratch files a long session leaves there.
  const std::string key = folder.string();
  // Each folder is listed once, its stems lowercased. Files made later are caught by the exists
  // checks in inUse.
  auto listed = tempNamesTaken_.find(key);
  if (listed == tempNamesTaken_.end()) {
    std::unordered_set<std::string> taken;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      taken.insert(platform::lower(it->path().stem().string()));
    listed = tempNamesTaken_.emplace(key, std::move(taken)).first;
  }
  const auto inUse = [&](const std::string& name) {
    if (listed->second.count(name)) return true;
    for (const char* ext : {"", ".tab", ".dat", ".map", ".id", ".ind"})
      if (fs::exists(folder / (name + ext), ec)) return true;
    return false;
  };
  for (;;) {
    char name[32];
    // tempCounter_ keeps rising across calls and folders. %04d pads to four digits, so ~mi0001,
    // and past 9999 the names simply grow longer.
    std::snprintf(name, sizeof name, "~mi%04d", ++tempCounter_);
    if (inUse(name)) continue;
    std::string path = (folder / name).string();
    // An open table may point at a path whose files were never written, which the folder checks
    // would miss.
    if (findByPath(path + ".tab")) continue;
    return path;
  }
}

// Registers the file statements, then the row statements, then the functions, each with the same
// Tables.
void registerTableStatements(Interpreter& interp, Tables& tables) {
  registerTableFileStatements(interp, tables);
  registerTableRowStatements(interp, tables);
  registerTableFunctions(interp, tables);
}

}  // namespace standins::mapinfo
