// Parsed MapBasic: expression nodes, the base of statement nodes, and the hook for a
// parenthesised select inside an expression. Nodes are built once per distinct text (or once
// per shape of Eval texts, see LiteralExpr) and may be run many times (parse caches), so they
// hold no session state.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standins/mapinfo/value.h"

namespace standins::mapinfo {

class Interpreter;
struct EvalContext;
struct FunctionDef;

enum class ExprKind : uint8_t {
  Literal,
  Name,    // a bare name: variable, column in a row scope, table name
  Dotted,  // <t>.<c>
  Unary,
  Binary,
  Call,
  Star,          // "*" as the argument of Count(*)
  Geographic,    // Contains, Within, Intersects ...
  InSubquery,    // <e> [Not] In (select ...)
  IntersectsAny  // <e> Intersects Any (select ...)
};

enum class UnaryOp : uint8_t { Negate, Plus, Not };

enum class BinaryOp : uint8_t {
  Power,
  Multiply,
  Divide,
  IntDivide,
  Mod,
  Add,
  Subtract,
  Concat,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Like,
  And,
  Or
};

enum class GeoOp : uint8_t { Contains, ContainsEntire, Within, EntirelyWithin, Intersects };
std::string_view geoOpName(GeoOp op) noexcept;  // "Contains Entire"

class Expr;
using ExprPtr = std::unique_ptr<Expr>;

class Expr {
 public:
  // depth: the levels of operators and calls below this node and the node itself, 0 for a
  // leaf; kept so that the parser can refuse a tree too deep to evaluate or free.
  Expr(ExprKind kind, uint32_t pos, uint16_t depth = 0) : kind_(kind), depth_(depth), pos_(pos) {}
  virtual ~Expr() = default;
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;

  virtual Value eval(EvalContext& ctx) const = 0;
  ExprKind kind() const noexcept { return kind_; }
  // Offset in the source text (in a tree shared by texts of one shape, the first text's).
  uint32_t pos() const noexcept { return pos_; }
  uint16_t depth() const noexcept { return depth_; }

 protected:
  // The depth of a node over these children (null ones count as leaves).
  static uint16_t depthOver(std::initializer_list<const Expr*> children) noexcept {
    uint16_t below = 0;
    for (const Expr* c : children)
      if (c && c->depth_ > below) below = c->depth_;
    return below == UINT16_MAX ? below : static_cast<uint16_t>(below + 1);
  }
  static uint16_t depthOver(const std::vector<ExprPtr>& children) noexcept {
    uint16_t below = 0;
    for (const ExprPtr& c : children)
      if (c && c->depth_ > below) below = c->depth_;
    return below == UINT16_MAX ? below : static_cast<uint16_t>(below + 1);
  }

 private:
  ExprKind kind_;
  uint16_t depth_;
  uint32_t pos_;
};

// A number or string as written. A literal of a tree that texts of one shape share (see
// Parser::shareLiterals) also has a slot: the literal's place among its text's literals.
// Evaluated while an Eval binds its text's literal values (Interpreter::boundLiterals), it
// answers the bound value of its slot, negated when a minus was folded into it; otherwise the
// value of the text it was parsed from.
class LiteralExpr final : public Expr {
 public:
  static constexpr uint32_t kNoSlot = UINT32_MAX;

  LiteralExpr(Value v, uint32_t pos, uint32_t slot = kNoSlot, bool negated = false)
      : Expr(ExprKind::Literal, pos), value_(std::move(v)), slot_(slot), negated_(negated) {}
  Value eval(EvalContext& ctx) const override;
  // The value in the text this node was parsed from. A statement or subquery parser reads it
  // through Parser::literalValue, so that the tree is not shared by other texts.
  const Value& value() const noexcept { return value_; }
  uint32_t slot() const noexcept { return slot_; }
  bool negated() const noexcept { return negated_; }

  // "-" folded into a literal: an Integer stays one, a Float stays one.
  static Value negate(const Value& v);

 private:
  Value value_;
  uint32_t slot_;
  bool negated_;
};

class NameExpr final : public Expr {
 public:
  NameExpr(std::string name, uint32_t pos) : Expr(ExprKind::Name, pos), name_(std::move(name)) {}
  Value eval(EvalContext& ctx) const override;
  const std::string& name() const noexcept { return name_; }

 private:
  std::string name_;
};

class DottedExpr final : public Expr {
 public:
  DottedExpr(std::string table, std::string column, uint32_t pos)
      : Expr(ExprKind::Dotted, pos), table_(std::move(table)), column_(std::move(column)) {}
  Value eval(EvalContext& ctx) const override;
  const std::string& table() const noexcept { return table_; }
  const std::string& column() const noexcept { return column_; }

 private:
  std::string table_;
  std::string column_;
};

class UnaryExpr final : public Expr {
 public:
  UnaryExpr(UnaryOp op, ExprPtr operand, uint32_t pos)
      : Expr(ExprKind::Unary, pos, depthOver({operand.get()})),
        op_(op),
        operand_(std::move(operand)) {}
  Value eval(EvalContext& ctx) const override;
  UnaryOp op() const noexcept { return op_; }
  const Expr& operand() const noexcept { return *operand_; }

 private:
  UnaryOp op_;
  ExprPtr operand_;
};

class BinaryExpr final : public Expr {
 public:
  BinaryExpr(BinaryOp op, ExprPtr lhs, ExprPtr rhs, uint32_t pos)
      : Expr(ExprKind::Binary, pos, depthOver({lhs.get(), rhs.get()})),
        op_(op),
        lhs_(std::move(lhs)),
        rhs_(std::move(rhs)) {}
  Value eval(EvalContext& ctx) const override;
  BinaryOp op() const noexcept { return op_; }
  const Expr& lhs() const noexcept { return *lhs_; }
  const Expr& rhs() const noexcept { return *rhs_; }

 private:
  BinaryOp op_;
  ExprPtr lhs_, rhs_;
};

// A function call. The function is looked up when the call is parsed; its name is kept as
// written for messages.
class CallExpr final : public Expr {
 public:
  CallExpr(const FunctionDef& fn, std::string written, std::vector<ExprPtr> args, uint32_t pos)
      : Expr(ExprKind::Call, pos, depthOver(args)),
        fn_(&fn),
        written_(std::move(written)),
        args_(std::move(args)) {}
  Value eval(EvalContext& ctx) const override;
  const FunctionDef& function() const noexcept { return *fn_; }
  const std::string& written() const noexcept { return written_; }
  const std::vector<ExprPtr>& args() const noexcept { return args_; }

 private:
  const FunctionDef* fn_;
  std::string written_;
  std::vector<ExprPtr> args_;
};

class StarExpr final : public Expr {
 public:
  explicit StarExpr(uint32_t pos) : Expr(ExprKind::Star, pos) {}
  Value eval(EvalContext& ctx) const override;  // fails: "*" has no value of its own
};

class GeoExpr final : public Expr {
 public:
  GeoExpr(GeoOp op, ExprPtr lhs, ExprPtr rhs, uint32_t pos)
      : Expr(ExprKind::Geographic, pos, depthOver({lhs.get(), rhs.get()})),
        op_(op),
        lhs_(std::move(lhs)),
        rhs_(std::move(rhs)) {}
  Value eval(EvalContext& ctx) const override;
  GeoOp op() const noexcept { return op_; }
  const Expr& lhs() const noexcept { return *lhs_; }
  const Expr& rhs() const noexcept { return *rhs_; }

 private:
  GeoOp op_;
  ExprPtr lhs_, rhs_;
};

// A "(select ...)" inside an expression, built by the select parser that the query code
// registers (Registry::setSubqueryParser).
class Subquery {
 public:
  virtual ~Subquery() = default;
  // The values of the select's first column over its rows, in row order.
  virtual std::vector<Value> values(EvalContext& ctx) const = 0;
};
using SubqueryPtr = std::unique_ptr<Subquery>;

class InSubqueryExpr final : public Expr {
 public:
  InSubqueryExpr(ExprPtr lhs, SubqueryPtr sub, bool negated, uint32_t pos)
      : Expr(ExprKind::InSubquery, pos, depthOver({lhs.get()})),
        lhs_(std::move(lhs)),
        sub_(std::move(sub)),
        negated_(negated) {}
  Value eval(EvalContext& ctx) const override;
  const Expr& lhs() const noexcept { return *lhs_; }
  const Subquery& subquery() const noexcept { return *sub_; }
  bool negated() const noexcept { return negated_; }

 private:
  ExprPtr lhs_;
  SubqueryPtr sub_;
  bool negated_;
};

class IntersectsAnyExpr final : public Expr {
 public:
  IntersectsAnyExpr(ExprPtr lhs, SubqueryPtr sub, uint32_t pos)
      : Expr(ExprKind::IntersectsAny, pos, depthOver({lhs.get()})),
        lhs_(std::move(lhs)),
        sub_(std::move(sub)) {}
  Value eval(EvalContext& ctx) const override;
  const Expr& lhs() const noexcept { return *lhs_; }
  const Subquery& subquery() const noexcept { return *sub_; }

 private:
  ExprPtr lhs_;
  SubqueryPtr sub_;
};

// One parsed statement. Parsing checks the grammar only; names, tables and windows are
// resolved when the statement runs, so the same node can run again in a later session state.
class Statement {
 public:
  virtual ~Statement() = default;
  virtual void run(Interpreter& interp) const = 0;
};
using StatementPtr = std::unique_ptr<Statement>;

// A statement that runs a closure holding the parts it parsed (expressions by pointer).
template <class F>
class FnStatement final : public Statement {
 public:
  explicit FnStatement(F f) : f_(std::move(f)) {}
  void run(Interpreter& interp) const override { f_(interp); }

 private:
  F f_;
};

template <class F>
StatementPtr statement(F f) {
  return std::make_unique<FnStatement<F>>(std::move(f));
}

}  // namespace standins::mapinfo
