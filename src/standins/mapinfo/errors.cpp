// The texts of MapInfo's refusals.
#include "standins/mapinfo/errors.h"

#include <string>

#include "platform/automation/error.h"

namespace standins::mapinfo::errors {

namespace {

// Every function below ends here, so none returns; callers may rely on control never coming back.
// The code and text travel together in platform::Error.
[[noreturn]] void fail(int32_t code, std::string text) {
  throw platform::Error(code, std::move(text));
}

// The parts are views; a std::to_string temporary inside the braces lives to the end of the
// caller's full expression, so every view is still valid while the string is built. Sizes are
// summed first so that reserve allocates once.
std::string joined(std::initializer_list<std::string_view> parts) {
  size_t n = 0;
  for (auto p : parts) n += p.size();
  std::string s;
  s.reserve(n);
  for (auto p : parts) s += p;
  return s;
}

// "a text of <n> bytes: its field holds at most <most> bytes"
std::string tooLongText(size_t bytes, int32_t most) {
  // With 300 bytes and 254 at most this gives "a text of 300 bytes: its field holds at most 254
  // bytes", worded the same in both callers.
  return joined({"a text of ", std::to_string(bytes), " bytes: its field holds at most ",
                 std::to_string(most), " bytes"});
}

}  // namespace

void syntax(std::string_view found, std::string_view expected) {
  // Found "," where ")" was expected gives "Found [,] while searching for [)]."
  fail(kSyntax, joined({"Found [", found, "] while searching for [", expected, "]."}));
}

void nestedTooDeep(int limit) {
  // This shares kSyntax with syntax, so only the text tells a too-deep tree from a grammar error.
  fail(kSyntax, joined({"Expression nested deeper than ", std::to_string(limit), " levels."}));
}

void unknownName(std::string_view name) {
  fail(kUnknownName, joined({"Variable or Field ", name, " not defined."}));
}

void variableDefined(std::string_view name) {
  fail(kVariableDefined, joined({"Variable ", name, " already defined."}));
}

void tableNotOpen(std::string_view name) {
  fail(kTableNotOpen, joined({"Table ", name, " is not open."}));
}

void tableExists(std::string_view name) {
  fail(kTableExists, joined({"A table named ", name, " is already open."}));
}

void tableNameTooLong(std::string_view name) {
  fail(kTableName, joined({"Table name ", name, " is too long."}));
}

// This shares kTableName with tableNameTooLong.
void invalidTableName(std::string_view name) {
  fail(kTableName, joined({"Invalid table name ", name, "."}));
}

void unsavedEdits(std::string_view table) {
  fail(kUnsavedEdits, joined({"Table ", table, " has unsaved edits."}));
}

void noWindow(std::string_view window) {
  fail(kWindow, joined({"Window ", window, " does not exist."}));
}

void notMapWindow(std::string_view window) {
  fail(kWindow, joined({"Window ", window, " is not a Map window."}));
}

void invalidLayer(std::string_view layer, std::string_view window) {
  fail(kLayer, joined({"Invalid layer ", layer, " for window ", window, "."}));
}

void argumentOutOfRange(std::string_view function, int argument) {
  fail(kArgument, joined({function, ": argument ", std::to_string(argument), " out of range."}));
}

void typeMismatch() {
  // kArgument is shared with argumentOutOfRange and codeNotAvailable; this one names no function.
  fail(kArgument, "Type mismatch");
}

void codeNotAvailable(std::string_view function, int32_t code) {
  fail(kArgument, joined({function, ": code ", std::to_string(code), " is not available."}));
}

void noObject(std::string_view function) {
  fail(kNoObject, joined({function, ": could not fetch object."}));
}

void noLabelExpression() {
  fail(kNoLabelExpression, "datatype error: layer has no label expression.");
}

void noCurrentRecord(std::string_view table) {
  fail(kNoCurrentRecord, joined({"No current record in table ", table, "."}));
}

void readOnly(std::string_view table) {
  fail(kReadOnly, joined({"Table ", table, " is read-only."}));
}

void notMappable(std::string_view table) {
  fail(kNotMappable, joined({"Table ", table, " is not mappable."}));
}

void metadataKeyReadOnly(std::string_view key) {
  // kReadOnly is shared with readOnly for tables.
  fail(kReadOnly, joined({"Metadata key ", key, " is read-only."}));
}

void cannotOpen(std::string_view file, std::string_view reason) {
  // An empty reason leaves no trailing space: "Unable to open file F."
  fail(kFile, joined({"Unable to open file ", file, ".", reason.empty() ? "" : " ", reason}));
}

void cannotWrite(std::string_view file, std::string_view reason) {
  fail(kFile, joined({"Unable to write file ", file, ".", reason.empty() ? "" : " ", reason}));
}

void unknownCharset(std::string_view file, std::string_view charset) {
  // This goes through cannotWrite, so it reports kFile with the charset sentence as the reason.
  cannotWrite(file, joined({"Charset ", charset, " is not known."}));
}

void cannotWriteValue(std::string_view file, std::string_view table, std::string_view column,
                      std::string_view value) {
  fail(kFile, joined({"Unable to write file ", file, ": table ", table, " column ", column,
                      " cannot hold ", value, "."}));
}

void textTooLong(std::string_view column, size_t bytes, int32_t most) {
  fail(kTextTooLong, joined({"Column ", column, " cannot hold ", tooLongText(bytes, most), "."}));
}

void cannotWriteText(std::string_view file, std::string_view table, std::string_view column,
                     size_t bytes, int32_t most) {
  // This nests the length text in the value slot: "Unable to write file F: table T column C cannot
  // hold a text of N bytes: its field holds at most M bytes."
  cannotWriteValue(file, table, column, tooLongText(bytes, most));
}

void charsetLacks(std::string_view column, std::string_view chars, std::string_view charset) {
  fail(kCharset, joined({"Column ", column, " cannot hold ", chars, ": charset ", charset,
                         " has no such characters."}));
}

void inexactDecimal(std::string_view column, std::string_view value, int digits) {
  fail(kArithmetic, joined({"Column ", column, " cannot hold ", value,
                            " exactly: a Decimal keeps at most ", std::to_string(digits),
                            " digits."}));
}

void modifyLoses(std::string_view column, std::string_view type, std::string_view value) {
  fail(kArithmetic, joined({"Column ", column, " cannot become ", type, ": it holds ", value,
                            ", which does not fit."}));
}

void cannotIndex(std::string_view column) {
  fail(kUnsupported, joined({"Column ", column,
                             " cannot be indexed: a table file keeps no index of a LargeInt "
                             "column."}));
}

void invalidColumnName(std::string_view name, std::string_view reason) {
  // A bad column name reports kSyntax, not a table or file code.
  fail(kSyntax, joined({"Invalid column name ", name, ": ", reason, "."}));
}

void metadataCharsetLacks(std::string_view key, std::string_view chars,
                          std::string_view charset) {
  fail(kCharset, joined({"Metadata key ", key, " cannot hold ", chars, ": charset ", charset,
                         " has no such characters."}));
}

void unsupportedStatement(std::string_view keyword) {
  fail(kUnsupported,
       joined({"Statement ", keyword, " is not supported by the simulated MapInfo."}));
}

void unsupportedFunction(std::string_view name) {
  fail(kUnsupported, joined({"Function ", name, " is not supported by the simulated MapInfo."}));
}

void unsupportedMenuCommand(int32_t command) {
  fail(kUnsupported, joined({"Menu command ", std::to_string(command), " is not supported."}));
}

void divisionByZero() {
  // kArithmetic is shared with overflow, inexactDecimal and modifyLoses.
  fail(kArithmetic, "Division by zero.");
}

void overflow() {
  fail(kArithmetic, "Numeric overflow.");
}

void serverGone() {
  fail(kServerGone, "The remote server machine does not exist or is unavailable");
}

void callRejected() {
  fail(kCallRejected, "Call was rejected by callee.");
}

}  // namespace standins::mapinfo::errors
