// The interpreter: parse caches, Do and Eval, the default hooks.
#include "standins/mapinfo/interpreter.h"

#include <ctime>
#include <optional>

#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/library.h"
#include "standins/mapinfo/parser.h"

namespace standins::mapinfo {

struct Interpreter::ParsedExpression {
  ExprPtr expr;
  std::optional<platform::Error> error;
};

namespace {

LocalTime systemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// A full cache gives up one entry for the next: the first of the next bucket that holds any,
// going round the buckets, so that the entries leave in an order unrelated to their use.
template <class Cache>
void makeRoom(Cache& cache, size_t& nextBucket) {
  if (cache.size() < Interpreter::kCacheLimit) return;
  const size_t buckets = cache.bucket_count();
  for (size_t k = 0; k < buckets; ++k) {
    const size_t b = (nextBucket + k) % buckets;
    if (cache.begin(b) == cache.end(b)) continue;
    nextBucket = b + 1;
    cache.erase(cache.find(cache.begin(b)->first));
    return;
  }
}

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
  cacheGeneration_ = registry_.generation();
}

std::shared_ptr<const ParsedStatements> Interpreter::parsedStatements(std::string_view text) {
  dropStaleParses();
  if (auto it = statementCache_.find(text); it != statementCache_.end()) return it->second;
  auto parsed = std::make_shared<const ParsedStatements>(parseStatements(text, registry_));
  makeRoom(statementCache_, nextEvicted_);
  statementCache_.emplace(std::string(text), parsed);
  return parsed;
}

std::shared_ptr<const Interpreter::ParsedExpression> Interpreter::parsedExpression(
    std::string_view text) {
  dropStaleParses();
  if (auto it = expressionCache_.find(text); it != expressionCache_.end()) return it->second;
  auto parsed = std::make_shared<ParsedExpression>();
  try {
    parsed->expr = parseExpressionText(text, registry_);
  } catch (const platform::Error& e) {
    parsed->error = e;
  }
  makeRoom(expressionCache_, nextEvicted_);
  expressionCache_.emplace(std::string(text), parsed);
  return parsed;
}

void Interpreter::doStatements(std::string_view text) {
  // Held while running: a statement may run further texts (Run Command) that refill the cache.
  const std::shared_ptr<const ParsedStatements> parsed = parsedStatements(text);
  for (const StatementPtr& s : parsed->statements) s->run(*this);
  if (parsed->error) throw *parsed->error;
}

Value Interpreter::evalValue(std::string_view text) {
  const std::shared_ptr<const ParsedExpression> parsed = parsedExpression(text);
  if (parsed->error) throw *parsed->error;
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
