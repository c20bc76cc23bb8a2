// Style values: the Make... constructors, the clause forms Pen (...), Brush (...), Symbol (...)
// and Font (...) written as expressions, and StyleAttr.
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/library.h"

namespace standins::mapinfo {

namespace {

// Builds a Pen from the three integer arguments in order; both MakePen and the Pen (...) clause
// use it.
Value makePen(EvalContext&, const Args& a) {
  return Value(Pen{a.integer(0), a.integer(1), a.integer(2)});
}

// Brush (pattern, fore [, back]): without back, or back -1, the background is transparent.
Value makeBrush(EvalContext&, const Args& a) {
  // Only the Brush (...) clause can reach this with two arguments, because MakeBrush is registered
  // for exactly three.
  return Value(
      Brush{a.integer(0), a.integer(1), a.size() > 2 ? a.integer(2) : Brush::kTransparent});
}

Value makeSymbol(EvalContext&, const Args& a) {
  Symbol s;
  s.kind = Symbol::Kind::Vector;
  s.shape = a.integer(0);
  s.color = a.integer(1);
  s.size = a.integer(2);
  return Value(std::move(s));
}

// A custom symbol is identified by its file name, so the shape is set to 0 and the name is taken
// from the first argument.
Value makeCustomSymbol(EvalContext&, const Args& a) {
  Symbol s;
  s.kind = Symbol::Kind::Custom;
  s.name = a.text(0);
  s.shape = 0;
  s.color = a.integer(1);
  s.size = a.integer(2);
  s.style = a.integer(3);
  return Value(std::move(s));
}

// Arguments are taken in order as code, colour, size, font name, style and rotation; the font name
// fills the same name field that a custom symbol uses for its file.
Value makeFontSymbol(EvalContext&, const Args& a) {
  Symbol s;
  s.kind = Symbol::Kind::Font;
  s.shape = a.integer(0);
  s.color = a.integer(1);
  s.size = a.integer(2);
  s.name = a.text(3);
  s.style = a.integer(4);
  s.rotation = a.number(5);
  return Value(std::move(s));
}

// Symbol (shape, colour, size) | (file, colour, size, style)
//   | (code, colour, size, font, style, rotation)
Value symbolClause(EvalContext& ctx, const Args& a) {
  // The argument count picks the form: for example, Symbol (35, 0, 12) builds a vector symbol, and
  // Symbol ("pin.bmp", 0, 12, 0) builds a custom one. With four arguments the first must be text,
  // since a number there matches no form. Five arguments reach the default case, which reports
  // index 4 as out of range.
  switch (a.size()) {
    case 3:
      return makeSymbol(ctx, a);
    case 4:
      if (!a[0].isString()) errors::typeMismatch();
      return makeCustomSymbol(ctx, a);
    case 6:
      return makeFontSymbol(ctx, a);
    default:
      a.outOfRange(a.size() - 1);
  }
}

// MakeFont (name, style, size, fore, back) and Font (name, style, size, fore [, back]).
Value makeFont(EvalContext&, const Args& a) {
  // MakeFont always has five arguments, so only the Font (...) clause falls back to
  // Font::kNoBackground.
  return Value(Font{a.text(0), a.integer(1), a.integer(2), a.integer(3),
                    a.size() > 4 ? a.integer(4) : Font::kNoBackground});
}

// StyleAttr(style, code): the parts of a style value.
Value styleAttr(EvalContext&, const Args& a) {
  const Value& v = a[0];
  const int32_t code = a.integer(1);
  // The valid codes depend on the style type. A code the type lacks, such as 3 for a Pen, breaks
  // out to the out-of-range report on the code argument; a value that is not a style is a type
  // mismatch.
  switch (v.type()) {
    case Type::Pen: {
      const Pen& p = v.pen();
      if (code == 1) return Value(p.width);
      if (code == 2) return Value(p.pattern);
      if (code == 4) return Value(p.color);
      break;
    }
    case Type::Brush: {
      const Brush& b = v.brush();
      if (code == 1) return Value(b.pattern);
      if (code == 2) return Value(b.fore);
      if (code == 3) return Value(b.back);
      break;
    }
    case Type::Font: {
      const Font& f = v.font();
      if (code == 1) return Value(f.name);
      if (code == 2) return Value(f.style);
      if (code == 3) return Value(f.size);
      if (code == 4) return Value(f.fore);
      if (code == 5) return Value(f.back);
      break;
    }
    case Type::Symbol: {
      const Symbol& s = v.symbol();
      // Name and style live in the same fields for both font and custom symbols. Codes 5 and 6
      // expose them only for font symbols and codes 8 and 9 only for custom ones; any other symbol
      // gets "" or 0 instead.
      const bool font = s.kind == Symbol::Kind::Font, custom = s.kind == Symbol::Kind::Custom;
      switch (code) {
        case 1:
          return Value(s.shape);
        case 2:
          return Value(s.color);
        case 3:
          return Value(s.size);
        case 4:
          return Value(s.rotation);
        case 5:
          return Value(font ? s.name : std::string());
        case 6:
          return Value(font ? s.style : 0);
        case 7:
          return Value(static_cast<int32_t>(s.kind));
        case 8:
          return Value(custom ? s.name : std::string());
        case 9:
          return Value(custom ? s.style : 0);
        default:
          break;
      }
      break;
    }
    default:
      errors::typeMismatch();
  }
  a.outOfRange(1);
}

}  // namespace

// Each Make... name is registered for a fixed argument count. The clause forms share the same
// constructors but accept shorter lists where a default fills in.
void registerStyleFunctions(Registry& r) {
  r.addFunction("MakePen", 3, 3, makePen);
  r.addFunction("MakeBrush", 3, 3, makeBrush);
  r.addFunction("MakeSymbol", 3, 3, makeSymbol);
  r.addFunction("MakeCustomSymbol", 4, 4, makeCustomSymbol);
  r.addFunction("MakeFontSymbol", 6, 6, makeFontSymbol);
  r.addFunction("MakeFont", 5, 5, makeFont);
  r.addFunction("Pen", 3, 3, makePen);
  r.addFunction("Brush", 2, 3, makeBrush);
  r.addFunction("Symbol", 3, 6, symbolClause);
  r.addFunction("Font", 4, 5, makeFont);
  r.addFunction("StyleAttr", 2, 2, styleAttr);
}

}  // namespace standins::mapinfo
