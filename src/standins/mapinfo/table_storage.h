// MapInfo table files through GDAL/OGR's "MapInfo File" driver: reading a .TAB (or .MIF/.MID)
// into a base table, writing a table's columns, rows and objects back, and the conversion
// between the driver's OGR style strings and MapBasic's Pen, Brush, Symbol and Font clauses.
//
// What the files hold: Char columns at most 254 bytes wide in the table's charset (wider ones
// in memory are written 254 wide, longer values cut there at a whole character); every type as
// declared: Integer, Float, Decimal(w,d), Date, Time and DateTime through the driver (GDAL
// 3.6), SmallInt, Logical and LargeInt, which the driver does not create, put right in its .TAB
// and .DAT afterwards (a LargeInt, which the driver does not read either, is read from the .DAT
// itself);
// indexes as .IND files (a SmallInt's with the driver's 4-byte Integer keys).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standins/mapinfo/tables.h"

namespace standins::mapinfo::storage {

// Reads the table file at path (".tab", or ".mif" with its ".mid") as a base table of that
// name: columns, rows by row id (deleted records as deleted rows), objects with their styles,
// coordsys and charset, and the files' stamp. The files are read under the folder's shared
// lock (or, when another process holds it past the wait, read again until they did not change
// while read). Raises "Unable to open file <path>.". notes: what the user is told of the
// files (a journal beside the table that is left as it is). recodeInDriver: the driver recodes
// each text itself (slower; the same values).
std::unique_ptr<BaseTable> readTable(const std::string& path, std::string name,
                                     std::vector<std::string>* notes = nullptr,
                                     bool recodeInDriver = false);

struct WriteOptions {
  // Deleted rows stay as deleted records so that row ids keep (Commit); otherwise the live
  // rows only, renumbered from 1 (Commit As, Pack).
  bool keepDeleted = true;
  // The table's charset as the .TAB names it ("WindowsLatin1", "Neutral" ...; "" for a table
  // whose .TAB names none, written so).
  std::string charset = "WindowsLatin1";
  // For a table naming no charset: the charset its texts are written in ("" their bytes as
  // they are; the system charset for a table read so, see BaseTable::unnamedTexts).
  std::string unnamedTexts;
  const std::string& textCharset() const noexcept {
    return charset.empty() ? unnamedTexts : charset;
  }
  // Coordsys bounds to keep; false lets the driver choose them for the coordsys.
  bool keepBounds = false;
  // The stamp of the files as the table was read (tableStamp); when not empty, a write finding
  // other files refuses. The stamp of the files written is given in writtenStamp.
  std::string readStamp;
  std::string* writtenStamp = nullptr;
  // The file whose mode new files take when the table's own .tab is new (a copy's source).
  std::string modeSource;
  // The driver recodes each text itself (slower; the files are the same).
  bool recodeInDriver = false;
};

// Writes table as a native MapInfo table at path (".tab" and its .dat, .map, .id, .ind). The
// files are written into a private folder beside path and put in place together, through
// links, with the old files' modes: whatever stops the write, the next open or write of the
// table finds all the old files or all the new ones. The write holds the folder's exclusive
// lock. Answers the coordsys bounds of the written file. Raises "Unable to write file <path>."
// followed by the reason (the system's, the file in the way and whose it is, the files changed
// since read), or "Unable to write file <path>: table <t> column <c> cannot hold <v>." for a
// value the file cannot hold. A write that raises has changed no file of the table.
std::array<double, 4> writeTable(const Table& table, const std::string& path,
                                 const WriteOptions& options);

// Whether the files of the table at path are, unchanged, the ones this process last wrote there
// and held no deleted record: a Pack of the table as read from them would write the same.
bool writtenPacked(const std::string& path);

// Finishes a write of the table at path that a process left midway and removes the
// temporaries of its writes (readTable and writeTable do it first); answers what the user is
// told (a journal left as it is).
std::vector<std::string> settleTableFiles(const std::string& path);

// The stamp of the table's files as the disk holds them (its .dat, or its .mif): it changes
// with every write of the table's rows.
std::string tableStamp(const std::string& path);
// The same with each file's stamp given by `stampOf` from the file's name in the table's folder
// as named (a lock's or a writer's open folder, never the path again).
std::string tableStamp(const std::string& path,
                       const std::function<std::string(const std::string& name)>& stampOf);

// Deletes the files of the table at path (.tab, .dat, .map, .id, .ind, either case).
void deleteTableFiles(const std::string& path);

// The GDAL encoding of a MapInfo charset name; false when the name is unknown.
bool encodingOfCharset(std::string_view charset, std::string& encoding);

// OGR's name of the coordsys of a MapInfo clause ("Earth Projection 1, 104" gives "WGS 84");
// "" when OGR does not read the clause.
std::string coordSysName(std::string_view clause);

// Styles. The clauses of an OGR style string as the driver writes it: "Pen (1,2,0) Brush
// (2,16777215,0)"; tools without a MapBasic clause give nothing.
std::string clausesFromDriverStyle(std::string_view driverStyle);
// The OGR style string of clauses. original: the style string the object was read with;
// what the clauses do not say (a label's text and angle, pen caps, tools without a clause) is
// taken from it, and a tool whose clause did not change is kept as it was.
std::string driverStyleFromClauses(std::string_view clauses, std::string_view original);

}  // namespace standins::mapinfo::storage
