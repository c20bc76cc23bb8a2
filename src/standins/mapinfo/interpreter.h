// The MapBasic interpreter at the heart of the simulated MapInfo: runs Do texts as statements
// and answers Eval texts, over one session scope of variables. Statements and functions are
// dispatched through its registry; the session's other parts (tables, windows, objects)
// register their own and plug their services into the hooks. Parses are cached by exact
// text, since the program sends the same texts again and again, and Eval parses also by
// shape, since it sends many texts that differ only in a layer's or window's number.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standins/mapinfo/ast.h"
#include "standins/mapinfo/evaluator.h"
#include "standins/mapinfo/lexer.h"
#include "standins/mapinfo/names.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/registry.h"
#include "standins/mapinfo/text_cache.h"
#include "standins/mapinfo/value.h"
#include "standins/mapinfo/variables.h"

namespace standins::mapinfo {

// The session clock's local date and time.
struct LocalTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

// Services of the session's other parts. The defaults refuse: no table is open, no object
// operator is known. Print lines are kept until the Message window takes them.
struct Hooks {
  // <t>.<c> and an alias naming a column: the column at the table's current row.
  std::function<Value(EvalContext&, std::string_view table, std::string_view column)> readColumn;
  // Contains, Within, Intersects ... between two values.
  std::function<bool(GeoOp, const Value&, const Value&)> geoOperator;
  // Print: one line of text.
  std::function<void(std::string line)> print;
  // CurDate() and Time(): the session clock (virtual in tests).
  std::function<LocalTime()> clock;
};

class Interpreter {
 public:
  // Registers the core statements (Dim, UnDim, assignment, Print) and functions.
  Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;
  ~Interpreter();

  // Runs the statements of text in order. The first failure raises its platform::Error; the
  // statements before it stay done.
  void doStatements(std::string_view text);
  // The answer text of one expression.
  std::string eval(std::string_view text);
  // The value of one expression.
  Value evalValue(std::string_view text);

  // Parse caches, emptied whenever the registry changes: Do and Eval texts by exact text,
  // and Eval trees by shape (see shapeOf), each holding kCacheLimit entries at first. An Eval
  // text not held exactly takes the tree of its shape with its own literal values; only a new
  // shape is parsed. When full, each new entry takes the place of one (see TextCache): the
  // texts sent again and again stay, and no one call pays for freeing the whole cache. A work
  // whose texts come back after more others than the cache holds (the questions of each layer
  // of a 1000-layer map, asked at each load) makes it grow, up to kCacheGrowthLimit entries.
  static constexpr size_t kCacheLimit = 4096;
  static constexpr size_t kCacheGrowthLimit = 262144;

  // The literal values of the Eval text being evaluated, by slot (see LiteralExpr); empty
  // when its tree is its own.
  std::span<const Value> boundLiterals() const noexcept { return literals_; }

  Registry& registry() noexcept { return registry_; }
  const Registry& registry() const noexcept { return registry_; }
  Variables& variables() noexcept { return variables_; }
  const Variables& variables() const noexcept { return variables_; }
  Hooks& hooks() noexcept { return hooks_; }

  // Lines printed while no Message window took them (the default print hook).
  const std::vector<std::string>& printedLines() const noexcept { return printed_; }

 private:
  struct ParsedExpression;
  std::shared_ptr<const ParsedStatements> parsedStatements(std::string_view text);
  std::shared_ptr<const ParsedExpression> parsedExpression(std::string_view text);
  void dropStaleParses();

  Registry registry_;
  Variables variables_;
  Hooks hooks_;
  std::vector<std::string> printed_;

  uint64_t cacheGeneration_ = 0;
  TextCache<std::shared_ptr<const ParsedStatements>> statementCache_{kCacheLimit,
                                                                     kCacheGrowthLimit};
  TextCache<std::shared_ptr<const ParsedExpression>> expressionCache_{kCacheLimit,
                                                                      kCacheGrowthLimit};
  TextCache<std::shared_ptr<const Expr>> shapeCache_{kCacheLimit, kCacheGrowthLimit};
  std::span<const Value> literals_;
  // Scratch of the shape look-up, kept to spare allocations.
  std::vector<Token> tokens_;
  ExpressionShape shape_;
};

}  // namespace standins::mapinfo
