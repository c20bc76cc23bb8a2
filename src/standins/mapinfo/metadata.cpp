// Metadata: the .TAB header's block ("\key" = "value" lines, "" for a quote inside, a line
// break joined in as + Chr$(13) + / + Chr$(10) + so that every entry keeps to one line), the
// Metadata statements over base tables (a change is written into the .TAB at once, through a
// new file put in the old one's place; it is no edit, and the table's own edits stay pending)
// and GetMetadata$.
#include "standins/mapinfo/metadata.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/automation/error.h"
#include "platform/charsets.h"
#include "platform/os/files.h"
#include "platform/text.h"
#include "standins/mapinfo/charset.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/registry.h"
#include "standins/mapinfo/table_storage.h"
#include "standins/mapinfo/tables_internal.h"
#include "standins/mapinfo/value.h"

namespace standins::mapinfo {

namespace fs = std::filesystem;

namespace metadata {

namespace {

constexpr std::string_view kRoot = "\\";
constexpr std::string_view kReadOnlyKey = "\\IsReadOnly";

// The .TAB's text is in its table's charset: a one-byte charset's code page, or the bytes as
// they are (UTF-8, Neutral, a table naming no charset).
std::string fromFile(std::string_view bytes, std::string_view charset) {
  const platform::CodePage* page = platform::CodePage::of(charset);
  return page ? page->decode(bytes) : std::string(bytes);
}

std::string toFile(std::string_view text, std::string_view charset) {
  const platform::CodePage* page = platform::CodePage::of(charset);
  return page ? page->encode(text) : std::string(text);
}

// A "quoted" text at i ("" for one quote); false when none.
bool quoted(std::string_view line, size_t& i, std::string& out) {
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i >= line.size() || line[i] != '"') return false;
  out.clear();
  for (++i; i < line.size(); ++i) {
    if (line[i] != '"') {
      out += line[i];
      continue;
    }
    if (i + 1 < line.size() && line[i + 1] == '"') {
      out += '"';
      ++i;
      continue;
    }
    ++i;
    return true;
  }
  return false;
}

// A text of the block: quoted segments joined by + Chr$(13) + and + Chr$(10) + for its line
// breaks; false when there is none at i.
bool joinedText(std::string_view line, size_t& i, std::string& out) {
  std::string segment;
  if (!quoted(line, i, segment)) return false;
  out = segment;
  for (;;) {
    size_t at = i;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size() || line[at] != '+') return true;
    ++at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (platform::istartsWith(line.substr(at), "Chr$(13)")) {
      out += '\r';
      i = at + 8;
    } else if (platform::istartsWith(line.substr(at), "Chr$(10)")) {
      out += '\n';
      i = at + 8;
    } else if (quoted(line, at, segment)) {
      out += segment;
      i = at;
    } else {
      return true;
    }
  }
}

// Appends a text of the block: its line breaks joined in, so the entry stays on one line.
void appendJoined(std::string& out, std::string_view text) {
  size_t from = 0;
  for (;;) {
    const size_t brk = text.find_first_of("\r\n", from);
    appendQuoted(out, text.substr(from, brk == std::string_view::npos ? brk : brk - from));
    if (brk == std::string_view::npos) return;
    out += text[brk] == '\r' ? " + Chr$(13) + " : " + Chr$(10) + ";
    from = brk + 1;
  }
}

// Writes the bytes as the file at path, through a new file that takes its place only once it
// is whole (a link written through, the file's mode and owner kept): a failure at any point
// leaves the old file as it was.
bool replaceFile(const std::string& path, const std::string& bytes) {
  try {
    platform::os::FileReplacement file(path);
    file.write(bytes);
    file.commit();
    return true;
  } catch (const platform::Error&) {
    return false;
  }
}

bool isLine(std::string_view line, std::string_view word) {
  return platform::iequals(platform::trim(line), word);
}

}  // namespace

BaseTable::Metadata readBlock(const std::string& tabPath, std::string_view charset) {
  BaseTable::Metadata keys;
  std::ifstream in(tabPath, std::ios::binary);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inside) {
      inside = isLine(line, "begin_metadata");
      continue;
    }
    if (isLine(line, "end_metadata")) break;
    size_t i = 0;
    std::string key, value;
    if (!joinedText(line, i, key)) continue;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    if (!joinedText(line, i, value)) continue;
    keys.emplace_back(fromFile(key, charset), fromFile(value, charset));
  }
  return keys;
}

bool writeBlock(const std::string& tabPath, const BaseTable::Metadata& keys,
                std::string_view charset) {
  std::string text;
  {
    std::ifstream in(tabPath, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  const std::string kept = withBlock(text, keys, charset);
  if (kept == text) return true;
  return replaceFile(tabPath, kept);
}

std::string withBlock(const std::string& text, const BaseTable::Metadata& keys,
                      std::string_view charset) {
  const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // The text without a block it may hold.
  std::string kept;
  bool inside = false;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + pos, end - pos);
    if (!inside && isLine(line, "begin_metadata")) {
      inside = true;
    } else if (inside) {
      inside = !isLine(line, "end_metadata");
    } else {
      kept += line;
    }
    pos = end;
  }
  if (!kept.empty() && kept.back() != '\n') kept += eol;
  if (!keys.empty()) {
    kept += "begin_metadata" + eol;
    for (const auto& [key, value] : keys) {
      appendJoined(kept, toFile(key, charset));
      kept += " = ";
      appendJoined(kept, toFile(value, charset));
      kept += eol;
    }
    kept += "end_metadata" + eol;
  }
  return kept;
}

bool under(std::string_view key, std::string_view from, bool hierarchical) {
  std::string_view rest;
  if (from == kRoot) {
    if (key.empty() || key.front() != '\\') return false;
    rest = key.substr(1);
  } else {
    if (platform::iequals(key, from)) return true;
    if (key.size() <= from.size() + 1 || !platform::istartsWith(key, from) ||
        key[from.size()] != '\\')
      return false;
    rest = key.substr(from.size() + 1);
  }
  return hierarchical || rest.find('\\') == std::string_view::npos;
}

}  // namespace metadata

// ---------------------------------------------------------------------------------------------
// Traversals.

int32_t MetadataTraversals::open(BaseTable::Metadata keys) {
  const int32_t handle = nextHandle_++;
  open_.emplace(handle, Traversal{std::move(keys), 0});
  return handle;
}

bool MetadataTraversals::next(int32_t handle, std::pair<std::string, std::string>& out) {
  auto it = open_.find(handle);
  if (it == open_.end()) return false;
  Traversal& t = it->second;
  if (t.next < t.keys.size())
    out = t.keys[t.next++];
  else
    out = {};
  return true;
}

bool MetadataTraversals::close(int32_t handle) {
  return open_.erase(handle) > 0;
}

// ---------------------------------------------------------------------------------------------
// Statements.

namespace {

using tables_detail::wholeNumber;

std::string textOf(Interpreter& interp, const Expr& e) {
  EvalContext ctx{interp};
  const Value v = e.eval(ctx);
  if (!v.isString()) errors::typeMismatch();
  return v.string();
}

// The base table whose keys a statement changes or walks.
BaseTable& metadataTable(Tables& tables, Interpreter& interp, const TableRef& ref) {
  Table& t = tables.resolve(interp, ref);
  auto* base = dynamic_cast<BaseTable*>(&t);
  if (!base || t.kind() != Table::Kind::Base) errors::readOnly(t.name());
  return *base;
}

// The table's keys changed: written into its .TAB file's block first, so that a file that
// cannot be written leaves the keys as they were. A table without a .TAB keeps them in memory.
// The .TAB is one of the table's set: it is written as a commit writes, under the folder's
// exclusive lock, after a commit a process left midway is finished, and not over files that
// changed since the table read them (another process's commit or key); the table's stamp then
// takes in its own write.
void store(BaseTable& t, BaseTable::Metadata keys) {
  const std::string& path = t.path();
  if (!path.empty() && platform::lower(fs::path(path).extension().string()) == ".tab") {
    const platform::os::FolderLock lock(path, true);
    if (!lock.held())
      errors::cannotWrite(path, "Its folder is locked by another process: " +
                                    lock.folder().string() + ".");
    platform::os::reachStep("locked");
    // The set's names looked for in the folder locked, through its descriptor: the recovery of
    // a commit a process left midway first.
    const std::string through =
        platform::os::pathThroughFolder(lock.namedFd(), lock.name(), path);
    storage::settleTableFiles(through);
    // The .TAB reached once through the locked folder: its stamp, its text and its write all
    // go to that one file.
    std::optional<platform::os::FileReplacement> file;
    std::optional<std::string> text;
    const auto stampOf = [&](const std::string& name) {
      return name == lock.name() ? file->stamp() : lock.stamp(name);
    };
    try {
      file.emplace(lock);
      text = file->current();
    } catch (const platform::Error& e) {
      errors::cannotWrite(path, e.what());
    }
    const bool stamped = !t.fileStamp().empty();
    if (!text || (stamped && storage::tableStamp(through, stampOf) != t.fileStamp()))
      errors::cannotWrite(path, "The table changed on disk since it was read.");
    const std::string next = metadata::withBlock(*text, keys, t.textCharset());
    if (next != *text) {
      try {
        file->write(next);
        file->commit();
      } catch (const platform::Error& e) {
        errors::cannotWrite(path, e.what());
      }
    }
    if (stamped) t.setFileStamp(storage::tableStamp(through, stampOf));
  }
  t.setMetadata(std::move(keys));
}

// A key path: "\" and the names under it.
std::string keyPath(Interpreter& interp, const Expr& e) {
  std::string key = textOf(interp, e);
  if (key.empty() || key.front() != '\\') errors::argumentOutOfRange("Metadata", 1);
  return key;
}

int32_t handleOf(Interpreter& interp, const std::string& variable) {
  const Variable* var = interp.variables().find(variable);
  if (!var) errors::unknownName(variable);
  if (!var->value.isNumber()) errors::typeMismatch();
  return static_cast<int32_t>(wholeNumber(var->value));
}

// Metadata Table <t> {SetKey <s> To <s> | DropKey <s> [Hierarchical] |
//                     SetTraverse <s> [Hierarchical] Into ID <v>}
StatementPtr parseMetadataTable(Parser& p, Tables& tables, MetadataTraversals& traversals) {
  TableRef ref = parseTableRef(p);
  if (p.acceptWord("SetKey")) {
    ExprPtr key = p.parseExpression();
    p.expectWord("To");
    ExprPtr value = p.parseExpression();
    return statement([&tables, ref = std::move(ref), key = std::move(key),
                      value = std::move(value)](Interpreter& interp) {
      BaseTable& t = metadataTable(tables, interp, ref);
      const std::string k = keyPath(interp, *key);
      const std::string v = textOf(interp, *value);
      if (platform::iequals(k, metadata::kReadOnlyKey)) errors::metadataKeyReadOnly(k);
      t.checkEditable();
      // The .TAB's text is in the table's charset: what it lacks would be lost there.
      if (const charset::Repertoire* r = charset::Repertoire::of(t.textCharset()))
        if (const std::string lacking = r->missing(k + v); !lacking.empty())
          errors::metadataCharsetLacks(k, lacking, r->name());
      BaseTable::Metadata keys = t.metadata();
      auto it = std::find_if(keys.begin(), keys.end(),
                             [&](const auto& kv) { return platform::iequals(kv.first, k); });
      if (it != keys.end())
        it->second = v;
      else
        keys.emplace_back(k, v);
      store(t, std::move(keys));
    });
  }
  if (p.acceptWord("DropKey")) {
    ExprPtr key = p.parseExpression();
    const bool hierarchical = p.acceptWord("Hierarchical");
    return statement([&tables, ref = std::move(ref), key = std::move(key),
                      hierarchical](Interpreter& interp) {
      BaseTable& t = metadataTable(tables, interp, ref);
      const std::string k = keyPath(interp, *key);
      t.checkEditable();
      BaseTable::Metadata keys = t.metadata();
      const size_t before = keys.size();
      std::erase_if(keys, [&](const auto& kv) {
        return hierarchical ? metadata::under(kv.first, k, true) : platform::iequals(kv.first, k);
      });
      if (keys.size() == before) return;
      store(t, std::move(keys));
    });
  }
  p.expectWord("SetTraverse");
  ExprPtr from = p.parseExpression();
  const bool hierarchical = p.acceptWord("Hierarchical");
  p.expectWord("Into");
  p.expectWord("ID");
  std::string variable = p.expectName("variable name");
  return statement([&tables, &traversals, ref = std::move(ref), from = std::move(from),
                    hierarchical, variable = std::move(variable)](Interpreter& interp) {
    const BaseTable& t = metadataTable(tables, interp, ref);
    const std::string start = keyPath(interp, *from);
    if (!interp.variables().find(variable)) errors::unknownName(variable);
    BaseTable::Metadata keys;
    for (const auto& kv : t.metadata())
      if (metadata::under(kv.first, start, hierarchical)) keys.push_back(kv);
    const int32_t handle = traversals.open(std::move(keys));
    interp.variables().assign(variable, Value(handle));
  });
}

// Metadata Traverse <v> {Next Into Key <v> Into Value <v> | Destroy}
StatementPtr parseMetadataTraverse(Parser& p, MetadataTraversals& traversals) {
  std::string handle = p.expectName("variable name");
  if (p.acceptWord("Destroy")) {
    return statement([&traversals, handle = std::move(handle)](Interpreter& interp) {
      if (!traversals.close(handleOf(interp, handle)))
        errors::argumentOutOfRange("Metadata Traverse", 1);
    });
  }
  p.expectWord("Next");
  p.expectWord("Into");
  p.expectWord("Key");
  std::string keyVar = p.expectName("variable name");
  p.expectWord("Into");
  p.expectWord("Value");
  std::string valueVar = p.expectName("variable name");
  return statement([&traversals, handle = std::move(handle), keyVar = std::move(keyVar),
                    valueVar = std::move(valueVar)](Interpreter& interp) {
    Variables& vars = interp.variables();
    if (!vars.find(keyVar)) errors::unknownName(keyVar);
    if (!vars.find(valueVar)) errors::unknownName(valueVar);
    std::pair<std::string, std::string> kv;
    if (!traversals.next(handleOf(interp, handle), kv))
      errors::argumentOutOfRange("Metadata Traverse", 1);
    vars.assign(keyVar, Value(std::move(kv.first)));
    vars.assign(valueVar, Value(std::move(kv.second)));
  });
}

}  // namespace

void registerMetadataStatements(Interpreter& interp, Tables& tables,
                                MetadataTraversals& traversals) {
  Registry& r = interp.registry();
  r.addStatement("Metadata Table", [&tables, &traversals](Parser& p) {
    return parseMetadataTable(p, tables, traversals);
  });
  r.addStatement("Metadata Traverse",
                 [&traversals](Parser& p) { return parseMetadataTraverse(p, traversals); });

  FunctionDef get;
  get.name = "GetMetadata$";
  get.minArgs = get.maxArgs = 2;
  get.raw = [&tables](EvalContext& ctx, const CallExpr& call) {
    const Table& t = tables.resolve(ctx, *call.args()[0]);
    const Value key = call.args()[1]->eval(ctx);
    if (!key.isString()) errors::typeMismatch();
    if (const auto* base = dynamic_cast<const BaseTable*>(&t))
      for (const auto& [k, v] : base->metadata())
        if (platform::iequals(k, key.string())) return Value(v);
    return Value(std::string());
  };
  r.addFunction(std::move(get));
}

}  // namespace standins::mapinfo
