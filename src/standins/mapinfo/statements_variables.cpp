// The variable statements (Dim, UnDim, assignment) and Print.
#include <utility>
#include <vector>

#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/library.h"
#include "standins/mapinfo/parser.h"

namespace standins::mapinfo {

namespace {

constexpr std::pair<std::string_view, Type> kDimTypes[] = {
    {"SmallInt", Type::SmallInt}, {"Integer", Type::Integer}, {"Float", Type::Float},
    {"String", Type::String},     {"Logical", Type::Logical}, {"Date", Type::Date},
    {"Object", Type::Object},     {"Alias", Type::Alias},     {"Pen", Type::Pen},
    {"Brush", Type::Brush},       {"Symbol", Type::Symbol},   {"Font", Type::Font},
    {"LargeInt", Type::LargeInt}, {"Time", Type::Time},       {"DateTime", Type::DateTime}};

// Dim <v> As <type> [, <v> As <type>] ...: all names are checked before any is defined.
class DimStatement final : public Statement {
 public:
  explicit DimStatement(std::vector<std::pair<std::string, Type>> vars) : vars_(std::move(vars)) {}

  // Every name is checked before any is defined: a name already defined, or one repeated
  // case-insensitively within the statement, raises an error, so a failing Dim defines nothing.
  // Example: "Dim a As Integer, A As Float" raises on A, and a stays undefined.
  void run(Interpreter& interp) const override {
    Variables& vars = interp.variables();
    for (size_t k = 0; k < vars_.size(); ++k) {
      if (vars.contains(vars_[k].first)) errors::variableDefined(vars_[k].first);
      for (size_t j = 0; j < k; ++j)
        if (platform::iequals(vars_[j].first, vars_[k].first))
          errors::variableDefined(vars_[k].first);
    }
    for (const auto& [name, type] : vars_) vars.define(name, type);
  }

 private:
  std::vector<std::pair<std::string, Type>> vars_;
};

// UnDim <v> [, <v>] ...: all names are checked before any is removed.
class UnDimStatement final : public Statement {
 public:
  explicit UnDimStatement(std::vector<std::string> names) : names_(std::move(names)) {}

  // All names are checked before any is removed, so a failing UnDim leaves every variable in
  // place. A name repeated case-insensitively raises unknownName, because a second removal of it
  // would find nothing left.
  void run(Interpreter& interp) const override {
    Variables& vars = interp.variables();
    for (size_t k = 0; k < names_.size(); ++k) {
      if (!vars.contains(names_[k])) errors::unknownName(names_[k]);
      for (size_t j = 0; j < k; ++j)
        if (platform::iequals(names_[j], names_[k])) errors::unknownName(names_[k]);
    }
    for (const std::string& name : names_) vars.remove(name);
  }

 private:
  std::vector<std::string> names_;
};

// <v> = <e>
class AssignStatement final : public Statement {
 public:
  AssignStatement(std::string name, ExprPtr value)
      : name_(std::move(name)), value_(std::move(value)) {}

  // An unknown variable raises an error before the expression is evaluated.
  void run(Interpreter& interp) const override {
    Variable* var = interp.variables().find(name_);
    if (!var) errors::unknownName(name_);
    EvalContext ctx{interp};
    // For an Alias variable, bare names on the right-hand side evaluate as their own text rather
    // than being looked up.
    ctx.bareNamesAsText = var->type == Type::Alias;
    Variables::assign(*var, value_->eval(ctx));
  }

 private:
  std::string name_;
  ExprPtr value_;
};

// Print <e>: one line of the value's text.
class PrintStatement final : public Statement {
 public:
  explicit PrintStatement(ExprPtr value) : value_(std::move(value)) {}

  void run(Interpreter& interp) const override {
    EvalContext ctx{interp};
    // The value's text goes to the interpreter's print hook.
    interp.hooks().print(value_->eval(ctx).text());
  }

 private:
  ExprPtr value_;
};

StatementPtr parseDim(Parser& p) {
  std::vector<std::pair<std::string, Type>> vars;
  do {
    std::string name = p.expectName("variable name");
    p.expectWord("As");
    // The type word is only peeked here, so a name outside kDimTypes makes fail report at that
    // token. The parser advances only after the word has matched.
    const Token& t = p.peek();
    const Type* type = nullptr;
    // The type names are matched case-insensitively. A token that is not a Name cannot match any
    // type.
    if (t.kind == TokenKind::Name)
      for (const auto& [word, ty] : kDimTypes)
        if (platform::iequals(p.tokenText(t), word)) type = &ty;
    if (!type) p.fail("variable type");
    p.advance();
    vars.emplace_back(std::move(name), *type);
  } while (p.acceptSym(Sym::Comma));
  return std::make_unique<DimStatement>(std::move(vars));
}

StatementPtr parseUnDim(Parser& p) {
  std::vector<std::string> names;
  do {
    names.push_back(p.expectName("variable name"));
  } while (p.acceptSym(Sym::Comma));
  return std::make_unique<UnDimStatement>(std::move(names));
}

StatementPtr parsePrint(Parser& p) {
  return std::make_unique<PrintStatement>(p.parseExpression());
}

}  // namespace

StatementPtr parseAssignment(Parser& p) {
  std::string name = p.expectName("variable name");
  p.expectSym(Sym::Eq);
  return std::make_unique<AssignStatement>(std::move(name), p.parseExpression());
}

// These statements are looked up by their keyword. Assignment starts with a variable name rather
// than a keyword, so it is not registered here and parseAssignment is exposed separately.
void registerVariableStatements(Registry& registry) {
  registry.addStatement("Dim", parseDim);
  registry.addStatement("UnDim", parseUnDim);
  registry.addStatement("Print", parsePrint);
}

}  // namespace standins::mapinfo
