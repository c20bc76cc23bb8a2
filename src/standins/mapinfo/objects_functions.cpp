// The object functions: ObjectInfo, ObjectGeography, Centroid, CentroidX/Y, CreatePoint,
// CreateLine, IntersectNodes, Distance, Area, Perimeter, ObjectLen (0 for no object, as a row
// without one measures); and the geographic operators between object values.
#include <string>

#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/layouts.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/registry.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/units.h"

namespace standins::mapinfo {

namespace {

// Counts the stored points of a geometry, recursing into multi-part types and collections and
// adding up their parts. Types not listed count 0. When closedRings is set, each non-empty polygon
// ring drops its closing point. For example, a square ring stored as 5 points counts 4 when
// closedRings is set and 5 when it is not.
int32_t nodeCount(const OGRGeometry& g, bool closedRings) {
  switch (wkbFlatten(g.getGeometryType())) {
    case wkbPoint:
      return 1;
    case wkbLineString:
      return g.toLineString()->getNumPoints();
    case wkbPolygon: {
      int32_t n = 0;
      for (const OGRLinearRing* r : *g.toPolygon())
        n += r->getNumPoints() - (closedRings && r->getNumPoints() > 0 ? 1 : 0);
      return n;
    }
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection: {
      int32_t n = 0;
      for (const OGRGeometry* part : *g.toGeometryCollection()) n += nodeCount(*part, closedRings);
      return n;
    }
    default:
      return 0;
  }
}

// Counts parts: a line string is one part, a polygon is its interior rings plus the exterior one,
// and collections add up their members. A polygon with two holes therefore gives 3. Points and any
// other types give 0.
int32_t partCount(const OGRGeometry& g) {
  switch (wkbFlatten(g.getGeometryType())) {
    case wkbLineString:
      return 1;
    case wkbPolygon:
      return static_cast<int32_t>(g.toPolygon()->getNumInteriorRings()) + 1;
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection: {
      int32_t n = 0;
      for (const OGRGeometry* part : *g.toGeometryCollection()) n += partCount(*part);
      return n;
    }
    default:
      return 0;
  }
}

// Being noreturn lets each ObjectInfo case end in this call without falling into the next case or
// needing a return value.
[[noreturn]] void infoCode() {
  errors::argumentOutOfRange("ObjectInfo", 2);
}

// The code picks the attribute to report, and frame is non-null only for a FrameObject. Each case
// either returns or raises the argument-2 range error, so an attribute the object's kind lacks is
// an error rather than a default. A style without the requested part yields a default-constructed
// Symbol, Font, Pen or Brush.
Value objectInfo(const GeometryObject& o, int64_t code) {
  const auto* frame = dynamic_cast<const FrameObject*>(&o);
  const ObjectKind k = o.kind();
  switch (code) {
    case 1:
      return Value(static_cast<int32_t>(k));
    case 2: {
      // Code 2 gives the symbol for points and multipoints, the font for text and the pen for all
      // other kinds. A collection has no single style to report, so it is rejected.
      const ObjectStyles s = parseStyles(o.style());
      switch (k) {
        case ObjectKind::Point:
        case ObjectKind::Multipoint:
          return Value(s.symbol.value_or(Symbol{}));
        case ObjectKind::Text:
          return Value(s.font.value_or(Font{}));
        case ObjectKind::Collection:
          infoCode();
        default:
          return Value(s.pen.value_or(Pen{}));
      }
    }
    case 3:
      switch (k) {
        case ObjectKind::Region:
        case ObjectKind::Rectangle:
        case ObjectKind::RoundedRectangle:
        case ObjectKind::Ellipse:
        case ObjectKind::Frame:
          return Value(parseStyles(o.style()).brush.value_or(Brush{}));
        case ObjectKind::Text:
          return Value(extrasOf(o).text);
        default:
          infoCode();
      }
    case 4:
      // Frames are tested before the kind, so a frame always answers code 4 with its window id.
      if (frame) return Value(frame->windowId());
      if (k == ObjectKind::Polyline) return Value(extrasOf(o).smooth);
      if (k == ObjectKind::Text) return Value(extrasOf(o).spacing);
      infoCode();
    case 5:
      if (k == ObjectKind::Text) return Value(extrasOf(o).justify);
      infoCode();
    case 6:
      if (frame) return Value(frame->title());
      infoCode();
    case 7:
      if (frame) return Value(frame->fill());
      infoCode();
    case 11:
      return Value(!o.geometry().IsEmpty());
    case 20:
      if (k == ObjectKind::Polyline || k == ObjectKind::Region || k == ObjectKind::Multipoint)
        return Value(nodeCount(o.geometry(), k == ObjectKind::Region));
      infoCode();
    case 21:
      if (k == ObjectKind::Polyline || k == ObjectKind::Region)
        return Value(partCount(o.geometry()));
      infoCode();
    default:
      infoCode();
  }
}

[[noreturn]] void geographyCode() {
  errors::argumentOutOfRange("ObjectGeography", 2);
}

// Points answer codes 1 and 2, lines their first and last point, and the multi-part kinds their
// envelope. Every other kind falls through to the stored extras after the switch.
Value objectGeography(const GeometryObject& o, int64_t code) {
  const ObjectKind k = o.kind();
  switch (k) {
    case ObjectKind::Point: {
      const OGRPoint* p = o.geometry().toPoint();
      if (code == 1) return Value(p->getX());
      if (code == 2) return Value(p->getY());
      geographyCode();
    }
    case ObjectKind::Line: {
      const OGRLineString* l = o.geometry().toLineString();
      const int last = l->getNumPoints() - 1;
      // A line with no points rejects every code instead of reading index -1.
      if (last < 0) geographyCode();
      switch (code) {
        case 1:
          return Value(l->getX(0));
        case 2:
          return Value(l->getY(0));
        case 3:
          return Value(l->getX(last));
        case 4:
          return Value(l->getY(last));
        default:
          geographyCode();
      }
    }
    case ObjectKind::Polyline:
    case ObjectKind::Region:
    case ObjectKind::Multipoint:
    case ObjectKind::Collection: {
      const OGREnvelope& e = o.envelope();
      switch (code) {
        case 1:
          return Value(e.MinX);
        case 2:
          return Value(e.MinY);
        case 3:
          return Value(e.MaxX);
        case 4:
          return Value(e.MaxY);
        default:
          geographyCode();
      }
    }
    default:
      break;
  }
  const ObjectExtras e = extrasOf(o);
  // Codes 1 to 4 index the extras box directly, so code 3 reads box()[2]. Only then are the
  // kind-specific codes 5 to 7 checked.
  if (code >= 1 && code <= 4) return Value(e.box()[static_cast<size_t>(code - 1)]);
  if (k == ObjectKind::RoundedRectangle && code == 5) return Value(e.radius);
  if (k == ObjectKind::Arc && (code == 5 || code == 6))
    return Value(code == 5 ? e.beginAngle : e.endAngle);
  if (k == ObjectKind::Text && (code == 5 || code == 6))
    return Value(code == 5 ? e.lineX : e.lineY);
  if (k == ObjectKind::Text && code == 7) return Value(e.angle);
  geographyCode();
}

// The name is looked up first, and an unknown name goes to units::unknownDistance before the
// factor is read. Callers divide a measured value by this factor, so a measured 5000 with a factor
// of 1000 gives 5.
double distanceUnit(const Args& a, size_t k) {
  const std::string name = a.text(k);
  const units::Unit* u = units::distance(name);
  if (!u) units::unknownDistance(name);
  return u->factor;
}

double areaUnit(const Args& a, size_t k) {
  const std::string name = a.text(k);
  const units::Unit* u = units::area(name);
  if (!u) units::unknownArea(name);
  return u->factor;
}

// An object argument of a function that takes "no object" as an empty answer.
const GeometryObject* optionalObject(const Value& v) {
  // A value that is not an object is a type mismatch. An object value that does not hold a
  // GeometryObject comes back as nullptr, and callers read that as no object.
  if (!v.is(Type::Object)) errors::typeMismatch();
  return dynamic_cast<const GeometryObject*>(v.object().get());
}

}  // namespace

// The lambdas capture a raw pointer to services, so services has to outlive every registered
// function and the geoOperator hook.
void registerObjectFunctions(Interpreter& interp, ObjectServices& services) {
  Registry& r = interp.registry();
  ObjectServices* s = &services;

  r.addFunction("ObjectInfo", 2, 2, [](EvalContext&, const Args& a) {
    return objectInfo(objectOf(a[0], "ObjectInfo"), a.integer(1));
  });
  r.addFunction("ObjectGeography", 2, 2, [](EvalContext&, const Args& a) {
    return objectGeography(objectOf(a[0], "ObjectGeography"), a.integer(1));
  });
  r.addFunction("CentroidX", 1, 1, [](EvalContext&, const Args& a) {
    return Value(centroidOf(objectOf(a[0], "CentroidX")).first);
  });
  r.addFunction("CentroidY", 1, 1, [](EvalContext&, const Args& a) {
    return Value(centroidOf(objectOf(a[0], "CentroidY")).second);
  });
  r.addFunction("Centroid", 1, 1, [s](EvalContext&, const Args& a) {
    const auto [x, y] = centroidOf(objectOf(a[0], "Centroid"));
    // The style comes from services when the function is called, so a change to the current symbol
    // affects later calls.
    return Value(makePoint(x, y, s->styles().symbol));
  });
  r.addFunction("CreatePoint", 2, 2, [s](EvalContext&, const Args& a) {
    return Value(makePoint(a.number(0), a.number(1), s->styles().symbol));
  });
  r.addFunction("CreateLine", 4, 4, [s](EvalContext&, const Args& a) {
    return Value(makeLine(a.number(0), a.number(1), a.number(2), a.number(3), s->styles().pen));
  });
  r.addFunction("IntersectNodes", 3, 3, [s](EvalContext&, const Args& a) {
    const GeometryObject* o1 = optionalObject(a[0]);
    const GeometryObject* o2 = optionalObject(a[1]);
    const int32_t mode = a.integer(2);
    // The mode is checked after both objects, so a non-object argument reports a type mismatch
    // before a bad mode is reported.
    if (mode < 1 || mode > 7) a.outOfRange(2);
    return Value(intersectNodesObject(o1, o2, mode, s->styles().symbol));
  });
  r.addFunction("Distance", 5, 5, [s](EvalContext&, const Args& a) {
    // The unit is resolved before measuring, so an unknown unit name fails even when the
    // coordinates are valid.
    const double unit = distanceUnit(a, 4);
    const Measure m(s->coordSys());
    return Value(m.distance(a.number(0), a.number(1), a.number(2), a.number(3)) / unit);
  });
  r.addFunction("Area", 2, 2, [s](EvalContext&, const Args& a) {
    const GeometryObject* o = optionalObject(a[0]);
    const double unit = areaUnit(a, 1);
    // No object gives 0.0 without building a Measure, and an unknown unit name still fails because
    // areaUnit runs first.
    return Value(o ? Measure(s->coordSys()).area(o->geometry()) / unit : 0.0);
  });
  r.addFunction("Perimeter", 2, 2, [s](EvalContext&, const Args& a) {
    const GeometryObject* o = optionalObject(a[0]);
    const double unit = distanceUnit(a, 1);
    return Value(o ? Measure(s->coordSys()).perimeter(o->geometry()) / unit : 0.0);
  });
  r.addFunction("ObjectLen", 2, 2, [s](EvalContext&, const Args& a) {
    const GeometryObject* o = optionalObject(a[0]);
    const double unit = distanceUnit(a, 1);
    return Value(o ? Measure(s->coordSys()).length(o->geometry()) / unit : 0.0);
  });

  // Yields false when either side holds no geometry object, so geographic is only reached with two
  // objects.
  interp.hooks().geoOperator = [](GeoOp op, const Value& a, const Value& b) {
    const GeometryObject* x = optionalObject(a);
    const GeometryObject* y = optionalObject(b);
    return x && y && geographic(op, *x, *y);
  };
}

}  // namespace standins::mapinfo
