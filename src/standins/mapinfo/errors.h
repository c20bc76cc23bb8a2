// MapInfo's refusals: one error code per kind and the fixed text of each kind. Every part of
// the simulated MapInfo raises its errors through these helpers, so a text never drifts
// between the interpreter, the tables and the windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace standins::mapinfo::errors {

inline constexpr int32_t kSyntax = 1001;
inline constexpr int32_t kUnknownName = 1002;
inline constexpr int32_t kTableNotOpen = 1003;
inline constexpr int32_t kTableExists = 1004;
inline constexpr int32_t kWindow = 1005;
inline constexpr int32_t kLayer = 1006;
inline constexpr int32_t kArgument = 1007;
inline constexpr int32_t kNoObject = 1008;
inline constexpr int32_t kNoLabelExpression = 1009;
inline constexpr int32_t kNoCurrentRecord = 1010;
inline constexpr int32_t kReadOnly = 1011;
inline constexpr int32_t kNotMappable = 1012;
inline constexpr int32_t kFile = 1013;
inline constexpr int32_t kUnsupported = 1014;
inline constexpr int32_t kVariableDefined = 1015;
inline constexpr int32_t kArithmetic = 1016;
inline constexpr int32_t kTableName = 1017;
inline constexpr int32_t kUnsavedEdits = 1018;
inline constexpr int32_t kCharset = 1019;
inline constexpr int32_t kTextTooLong = 1020;
// The automation layer's own failures keep the codes a caller of the real server sees.
inline constexpr int32_t kServerGone = static_cast<int32_t>(0x800706BAu);
inline constexpr int32_t kCallRejected = static_cast<int32_t>(0x80010001u);

// Shown in place of a token when the text ends.
inline constexpr std::string_view kEndOfStatement = "end of statement";

// "Found [<found>] while searching for [<expected>]."
[[noreturn]] void syntax(std::string_view found, std::string_view expected);
// "Expression nested deeper than <limit> levels." (a syntax error)
[[noreturn]] void nestedTooDeep(int limit);
// "Variable or Field <name> not defined."
[[noreturn]] void unknownName(std::string_view name);
// "Variable <name> already defined."
[[noreturn]] void variableDefined(std::string_view name);
// "Table <name> is not open." / "A table named <name> is already open."
[[noreturn]] void tableNotOpen(std::string_view name);
[[noreturn]] void tableExists(std::string_view name);
// "Table name <name> is too long." / "Table <t> has unsaved edits."
[[noreturn]] void tableNameTooLong(std::string_view name);
// "Invalid table name <name>." (a name that is no identifier)
[[noreturn]] void invalidTableName(std::string_view name);
[[noreturn]] void unsavedEdits(std::string_view table);
// "Window <w> does not exist." / "Window <w> is not a Map window."
[[noreturn]] void noWindow(std::string_view window);
[[noreturn]] void notMapWindow(std::string_view window);
// "Invalid layer <l> for window <w>."
[[noreturn]] void invalidLayer(std::string_view layer, std::string_view window);
// "<Function>: argument <k> out of range." (k from 1) / "Type mismatch"
[[noreturn]] void argumentOutOfRange(std::string_view function, int argument);
[[noreturn]] void typeMismatch();
// "<Function>: code <i> is not available."
[[noreturn]] void codeNotAvailable(std::string_view function, int32_t code);
// "<Function>: could not fetch object."
[[noreturn]] void noObject(std::string_view function);
// "datatype error: layer has no label expression."
[[noreturn]] void noLabelExpression();
// "No current record in table <t>."
[[noreturn]] void noCurrentRecord(std::string_view table);
// "Table <t> is read-only." / "Table <t> is not mappable."
[[noreturn]] void readOnly(std::string_view table);
[[noreturn]] void notMappable(std::string_view table);
// "Metadata key <key> is read-only."
[[noreturn]] void metadataKeyReadOnly(std::string_view key);
// "Unable to open file <f>." / "Unable to write file <f>.", with the reason after when one
// is known (the system's, or the file in the way): "Unable to write file <f>. <reason>"
[[noreturn]] void cannotOpen(std::string_view file, std::string_view reason = {});
[[noreturn]] void cannotWrite(std::string_view file, std::string_view reason = {});
// "Unable to write file <f>. Charset <charset> is not known."
[[noreturn]] void unknownCharset(std::string_view file, std::string_view charset);
// "Unable to write file <file>: table <t> column <c> cannot hold <value>."
[[noreturn]] void cannotWriteValue(std::string_view file, std::string_view table,
                                   std::string_view column, std::string_view value);
// "Column <c> cannot hold a text of <n> bytes: its field holds at most <most> bytes."
[[noreturn]] void textTooLong(std::string_view column, size_t bytes, int32_t most);
// "Unable to write file <file>: table <t> column <c> cannot hold a text of <n> bytes: its
// field holds at most <most> bytes."
[[noreturn]] void cannotWriteText(std::string_view file, std::string_view table,
                                  std::string_view column, size_t bytes, int32_t most);
// "Column <c> cannot hold <chars>: charset <charset> has no such characters."
[[noreturn]] void charsetLacks(std::string_view column, std::string_view chars,
                               std::string_view charset);
// "Column <c> cannot hold <value> exactly: a Decimal keeps at most <n> digits."
[[noreturn]] void inexactDecimal(std::string_view column, std::string_view value, int digits);
// "Column <c> cannot become <type>: it holds <value>, which does not fit." (Alter Table ...
// Modify)
[[noreturn]] void modifyLoses(std::string_view column, std::string_view type,
                              std::string_view value);
// "Column <c> cannot be indexed: a table file keeps no index of a LargeInt column."
[[noreturn]] void cannotIndex(std::string_view column);
// "Invalid column name <name>: <reason>."
[[noreturn]] void invalidColumnName(std::string_view name, std::string_view reason);
// "Metadata key <key> cannot hold <chars>: charset <charset> has no such characters."
[[noreturn]] void metadataCharsetLacks(std::string_view key, std::string_view chars,
                                       std::string_view charset);
// "Statement <keyword> ..." / "Function <name> ..." "is not supported by the simulated
// MapInfo." / "Menu command <i> is not supported."
[[noreturn]] void unsupportedStatement(std::string_view keyword);
[[noreturn]] void unsupportedFunction(std::string_view name);
[[noreturn]] void unsupportedMenuCommand(int32_t command);
// "Division by zero." / "Numeric overflow."
[[noreturn]] void divisionByZero();
[[noreturn]] void overflow();
// Automation failures: MapInfo gone, MapInfo busy.
[[noreturn]] void serverGone();
[[noreturn]] void callRejected();

}  // namespace standins::mapinfo::errors
