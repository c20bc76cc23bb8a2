// Table metadata: keys under the root "\" with their values, kept in the metadata block of the
// .TAB header (begin_metadata ... end_metadata), which GDAL neither reads nor writes: the block
// is read from the .TAB text on open and written into it after GDAL has written the files.
// Also the Metadata statements and GetMetadata$.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standins/mapinfo/tables.h"

namespace standins::mapinfo {

class Interpreter;

namespace metadata {

// The keys and values of the .TAB file's metadata block, in file order; none when it has no
// block or cannot be read. charset: the table's ("WindowsLatin1" texts are Windows-1252).
BaseTable::Metadata readBlock(const std::string& tabPath, std::string_view charset);
// Writes the block into the .TAB file at tabPath, after its table definition, replacing a
// block it holds; nothing is written for no keys. False when the file cannot be rewritten.
bool writeBlock(const std::string& tabPath, const BaseTable::Metadata& keys,
                std::string_view charset);
// The .TAB text `text` with the block of `keys` in place of the block it holds.
std::string withBlock(const std::string& text, const BaseTable::Metadata& keys,
                      std::string_view charset);

// Whether key lies at or under from: itself, its direct children, or with hierarchical any
// key below it ("\" is the root, whose own keys are its children).
bool under(std::string_view key, std::string_view from, bool hierarchical);

}  // namespace metadata

// The traversals of Metadata ... SetTraverse, by handle.
class MetadataTraversals {
 public:
  int32_t open(BaseTable::Metadata keys);
  // The next key and value; "" and "" after the last. False for an unknown handle.
  bool next(int32_t handle, std::pair<std::string, std::string>& out);
  bool close(int32_t handle);

 private:
  struct Traversal {
    BaseTable::Metadata keys;
    size_t next = 0;
  };
  std::map<int32_t, Traversal> open_;
  int32_t nextHandle_ = 1;
};

// Metadata Table ... SetKey / DropKey / SetTraverse, Metadata Traverse ... Next / Destroy, and
// GetMetadata$. tables and traversals must outlive interp's use of them.
void registerMetadataStatements(Interpreter& interp, Tables& tables,
                                MetadataTraversals& traversals);

}  // namespace standins::mapinfo
