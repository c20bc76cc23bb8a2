// The interpreter: parse caches, Do and Eval, the default hooks.
#include "standins/mapinfo/interpreter.h"

#include <ctime>
#include <optional>
#include <span>

#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/library.h"
#include "standins/mapinfo/parser.h"

namespace standins::mapinfo {

// An Eval text's parse: its tree, shared with the texts of its shape, and its literal values
// for the tree's slots (empty when the tree is the text's own); or its syntax error.
struct Interpreter::ParsedExpression {
  std::shared_ptr<const Expr> expr;
  std::vector<Value> literals;
  std::optional<platform::Error> error;
};

namespace {

LocalTime systemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Binds an Eval text's literal values for its evaluation, and the outer text's again after.
class LiteralBinding {
 public:
  LiteralBinding(std::span<const Value>& bound, std::span<const Value> literals)
      : bound_(bound), outer_(bound) {
    bound_ = literals;
  }
  ~LiteralBinding() { bound_ = outer_; }
  LiteralBinding(const LiteralBinding&) = delete;
  LiteralBinding& operator=(const LiteralBinding&) = delete;

 private:
  std::span<const Value>& bound_;
  std::span<const Value> outer_;
};

}  // namespace

Interpreter::Interpreter() {
  hooks_.readColumn = [](EvalContext&, std::string_view table, std::string_view) -> Value {
    errors::tableNotOpen(table);
  };
  hooks_.geoOperator = [](GeoOp op, const Value&, const Value&) -> bool {
    errors::unsupportedFunction(geoOpName(op));
  };
  hooks_.print = [this](std::string line) { printed_.push_back(std::move(line)); };
  hooks_.clock = systemLocalTime;
  registerCoreLibrary(registry_);
}

Interpreter::~Interpreter() = default;

void Interpreter::dropStaleParses() {
  if (cacheGeneration_ == registry_.generation()) return;
  statementCache_.clear();
  expressionCache_.clear();
  shapeCache_.clear();
  cacheGeneration_ = registry_.generation();
}

std::shared_ptr<const ParsedStatements> Interpreter::parsedStatements(std::string_view text) {
  dropStaleParses();
  const HashedText key(text);
  if (const auto* held = statementCache_.find(key)) return *held;
  auto parsed = std::make_shared<const ParsedStatements>(parseStatements(text, registry_));
  return statementCache_.insert(key, std::move(parsed));
}

// The exact text first; then its shape, whose tree serves with this text's literals; only a
// new shape is parsed. A tree whose parse read a literal's value, and a syntax error (its
// message shows the text's own tokens), stay with their exact text.
std::shared_ptr<const Interpreter::ParsedExpression> Interpreter::parsedExpression(
    std::string_view text) {
  dropStaleParses();
  const HashedText key(text);
  if (const auto* held = expressionCache_.find(key)) return *held;
  auto parsed = std::make_shared<ParsedExpression>();
  tokens_.clear();
  tokenize(text, tokens_);
  const bool shaped = shapeOf(text, tokens_, shape_);
  if (shaped) {
    if (const auto* tree = shapeCache_.find(HashedText(shape_.key))) {
      parsed->expr = *tree;
      parsed->literals = shape_.literals;
      return expressionCache_.insert(key, std::move(parsed));
    }
  }
  try {
    SharedExpression fresh = parseSharedExpression(text, tokens_, registry_);
    parsed->expr = std::move(fresh.expr);
    if (shaped && !fresh.valueDependent) {
      parsed->literals = shape_.literals;
      shapeCache_.insert(HashedText(shape_.key), parsed->expr);
    }
  } catch (const platform::Error& e) {
    parsed->error = e;
  }
  return expressionCache_.insert(key, std::move(parsed));
}

void Interpreter::doStatements(std::string_view text) {
  // Held while running: a statement may run further texts (Run Command) that refill the cache.
  const std::shared_ptr<const ParsedStatements> parsed = parsedStatements(text);
  for (const StatementPtr& s : parsed->statements) s->run(*this);
  if (parsed->error) throw *parsed->error;
}

Value Interpreter::evalValue(std::string_view text) {
  // Held while evaluating: a function may run further texts that refill the caches.
  const std::shared_ptr<const ParsedExpression> parsed = parsedExpression(text);
  if (parsed->error) throw *parsed->error;
  const LiteralBinding binding(literals_, parsed->literals);
  EvalContext ctx{*this};
  return parsed->expr->eval(ctx);
}

std::string Interpreter::eval(std::string_view text) {
  return evalValue(text).text();
}

void registerCoreLibrary(Registry& registry) {
  registerVariableStatements(registry);
  registerTextFunctions(registry);
  registerNumberFunctions(registry);
  registerTimeFunctions(registry);
  registerStyleFunctions(registry);
}

}  // namespace standins::mapinfo
