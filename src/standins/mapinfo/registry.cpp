// Statement and function tables, and the argument conversions of functions.
#include "standins/mapinfo/registry.h"

#include <limits>

#include "platform/automation/variant.h"
#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {

std::string_view Args::function() const noexcept {
  return fn_.name;
}

double Args::number(size_t k) const {
  const Value& v = values_[k];
  if (v.isNumber()) return v.number();
  if (v.isString()) return platform::leadingNumber(v.string());
  errors::typeMismatch();
}

int32_t Args::integer(size_t k) const {
  // The range is checked on the rounded 64-bit value before narrowing, so an argument of 3e9
  // raises out of range for argument k+1 instead of wrapping to a negative int32_t.
  const int64_t n = roundToWhole(number(k));
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
    outOfRange(k);
  return static_cast<int32_t>(n);
}

std::string Args::text(size_t k) const {
  const Value& v = values_[k];
  if (v.isStyle() || v.is(Type::Object)) errors::typeMismatch();
  return v.text();
}

// k counts from 0 and the message counts from 1: k = 1 reports argument 2.
void Args::outOfRange(size_t k) const {
  errors::argumentOutOfRange(fn_.name, static_cast<int>(k) + 1);
}

const KeywordNode* KeywordNode::child(std::string_view word) const {
  auto it = children_.find(word);
  return it == children_.end() ? nullptr : it->second.get();
}

// Each blank-separated word steps one node deeper, creating the node when absent, and the parser
// lands on the last word's node. Runs of blanks make no empty words, so "Set  Map" and "Set Map"
// end on the same node, and keywords of blanks only put the parser on the root.
void Registry::addStatement(std::string_view keywords, StatementParser parser) {
  KeywordNode* node = &statements_;
  size_t i = 0;
  while (i < keywords.size()) {
    while (i < keywords.size() && keywords[i] == ' ') ++i;
    size_t j = i;
    while (j < keywords.size() && keywords[j] != ' ') ++j;
    if (j > i) {
      // children_ compares without case, so a later "set map" reuses the nodes of "Set Map" and
      // the key keeps the spelling registered first.
      auto& slot = node->children_[std::string(keywords.substr(i, j - i))];
      if (!slot) slot = std::make_unique<KeywordNode>();
      node = slot.get();
    }
    i = j;
  }
  node->parser_ = std::move(parser);
  ++generation_;
}

void Registry::addFunction(FunctionDef def) {
  auto& slot = functions_[def.name];
  // Replacing keeps the slot, so a call node parsed earlier never points at freed memory.
  if (slot)
    *slot = std::move(def);
  else
    slot = std::make_unique<FunctionDef>(std::move(def));
  ++generation_;
}

void Registry::addFunction(std::string name, uint8_t minArgs, uint8_t maxArgs, ValueFunction fn) {
  FunctionDef def;
  def.name = std::move(name);
  def.minArgs = minArgs;
  def.maxArgs = maxArgs;
  def.fn = std::move(fn);
  addFunction(std::move(def));
}

void Registry::setSubqueryParser(SubqueryParser parser) {
  subquery_ = std::move(parser);
  ++generation_;
}

const FunctionDef* Registry::function(std::string_view name) const {
  auto it = functions_.find(name);
  return it == functions_.end() ? nullptr : it->second.get();
}

}  // namespace standins::mapinfo
