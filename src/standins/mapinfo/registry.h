// The tables the interpreter dispatches through: statements by their leading keyword(s),
// functions by name (both without regard to case), and the parser of "(select ...)" inside
// expressions. The core registers its own entries; windows, tables and the rest add theirs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "standins/mapinfo/ast.h"
#include "standins/mapinfo/names.h"
#include "standins/mapinfo/value.h"

namespace standins::mapinfo {

class Parser;
struct FunctionDef;

// The evaluated arguments of one call, with the conversions MapBasic applies to them. The
// conversions raise the function's own errors ("Left$: argument 2 out of range.").
class Args {
 public:
  Args(const FunctionDef& fn, std::span<const Value> values) : fn_(fn), values_(values) {}

  size_t size() const noexcept { return values_.size(); }
  const Value& operator[](size_t k) const noexcept { return values_[k]; }
  std::string_view function() const noexcept;

  // A number; a text gives its leading number (0 when none); anything else: Type mismatch.
  double number(size_t k) const;
  // A number rounded to a whole one; beyond 32 bits: out of range.
  int32_t integer(size_t k) const;
  // The answer text of a number, text, logical or date; objects and styles: Type mismatch.
  std::string text(size_t k) const;
  // "<Function>: argument <k+1> out of range."
  [[noreturn]] void outOfRange(size_t k) const;

 private:
  const FunctionDef& fn_;
  std::span<const Value> values_;
};

using ValueFunction = std::function<Value(EvalContext&, const Args&)>;
using RawFunction = std::function<Value(EvalContext&, const CallExpr&)>;

struct FunctionDef {
  std::string name;  // as MapBasic writes it, for messages: "Str$"
  uint8_t minArgs = 0;
  uint8_t maxArgs = 0;
  ValueFunction fn;          // called with the evaluated arguments ...
  RawFunction raw;           // ... or with the argument nodes (table references, "*")
  bool acceptsStar = false;  // Count(*)
};

// Parses a statement's grammar after its keywords and builds its node. Must not look at
// session state: parsed statements are cached by text.
using StatementParser = std::function<StatementPtr(Parser&)>;
// Parses "select ..." up to (not including) the closing parenthesis.
using SubqueryParser = std::function<SubqueryPtr(Parser&)>;

class KeywordNode {
 public:
  const KeywordNode* child(std::string_view word) const;
  const StatementParser* parser() const noexcept { return parser_ ? &parser_ : nullptr; }

 private:
  friend class Registry;
  StatementParser parser_;
  std::unordered_map<std::string, std::unique_ptr<KeywordNode>, NoCaseHash, NoCaseEqual> children_;
};

class Registry {
 public:
  // keywords: one or more words separated by blanks ("UnDim", "Set Map", "Run Menu Command").
  // A later registration of the same keywords replaces the earlier one.
  void addStatement(std::string_view keywords, StatementParser parser);
  void addFunction(FunctionDef def);
  void addFunction(std::string name, uint8_t minArgs, uint8_t maxArgs, ValueFunction fn);
  void setSubqueryParser(SubqueryParser parser);

  const KeywordNode& statements() const noexcept { return statements_; }
  const FunctionDef* function(std::string_view name) const;
  const SubqueryParser& subqueryParser() const noexcept { return subquery_; }
  // Bumped by every change, so cached parses made with older tables are dropped.
  uint64_t generation() const noexcept { return generation_; }

 private:
  KeywordNode statements_;
  std::unordered_map<std::string, std::unique_ptr<FunctionDef>, NoCaseHash, NoCaseEqual> functions_;
  SubqueryParser subquery_;
  uint64_t generation_ = 0;
};

}  // namespace standins::mapinfo
