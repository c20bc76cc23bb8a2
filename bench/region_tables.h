// Region tables for the shading benchmarks: a plane cut into cells around seeded points, six
// neighbours each (rows of cells offset by half a cell, every corner moved at random),
// neighbours sharing exact vertices; now and then a cell with a hole and an island region in
// it. The table is written through the simulated MapInfo as a real .TAB; the neighbour graph
// (cells sharing more than one vertex) comes with it, worked out from the shared vertices.
#pragma once

#include <ogr_geometry.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/tables.h"

namespace region_tables {

struct Graph {
  // adjacent[k]: the rows (from 0) sharing more than one vertex with row k.
  std::vector<std::vector<int32_t>> adjacent;
};

// Every how many cells one has a hole with an island in it.
constexpr int32_t kIslandEvery = 997;

namespace detail {

inline double jitter(uint64_t key, uint64_t seed) {
  uint64_t z = key * 0x9E3779B97F4A7C15ull + seed;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / static_cast<double>(1ull << 53) - 0.5;  // -0.5 .. 0.5
}

// A point of a jittered lattice: point k of line `line` sits half a unit after point k - 1
// and a unit above line - 1, moved by up to half of `jx` and `jy` (the same for every table
// that shares the key and seed), then scaled and placed at (x0, y0).
struct Lattice {
  double scale, x0, y0, jx, jy;
  uint64_t seed;
  static uint64_t key(int64_t k, int64_t line) {
    return static_cast<uint64_t>(line) * 1000003ull + static_cast<uint64_t>(k);
  }
  std::pair<double, double> point(int64_t k, int64_t line) const {
    const uint64_t at = key(k, line);
    const double x = 0.5 * static_cast<double>(k) + jx * jitter(at, seed);
    const double y = static_cast<double>(line) + jy * jitter(at ^ 0x5555, seed);
    return {x0 + scale * x, y0 + scale * y};
  }
};

// The key of the edge between corners a and b, whichever way round.
inline uint64_t edgeKey(uint64_t a, uint64_t b) {
  return std::min(a, b) * 0x100000001B3ull ^ std::max(a, b);
}

// The m points of a wavy line from corner a (at pa) to corner b (at pb), both left out, in that
// direction: worked out from the lower key to the higher, so that the two regions it parts
// share them.
inline std::vector<std::pair<double, double>> wavyEdge(uint64_t a, std::pair<double, double> pa,
                                                       uint64_t b, std::pair<double, double> pb,
                                                       int m, uint64_t seed) {
  const bool flip = b < a;
  if (flip) {
    std::swap(a, b);
    std::swap(pa, pb);
  }
  const uint64_t key = edgeKey(a, b);
  const double dx = pb.first - pa.first, dy = pb.second - pa.second;
  const double nx = -dy, ny = dx;  // the normal, as long as the edge
  double phase[6], weight[6];
  for (int w = 0; w < 6; ++w) {
    phase[w] = 6.3 * jitter(key + static_cast<uint64_t>(w), seed + 2);
    weight[w] = 0.02 / (w + 1);
  }
  std::vector<std::pair<double, double>> pts;
  pts.reserve(static_cast<size_t>(m));
  for (int i = 1; i <= m; ++i) {
    const double t = static_cast<double>(i) / (m + 1);
    double off = 0;
    for (int w = 0; w < 6; ++w) off += weight[w] * std::sin((w + 1) * 3.0 * t + phase[w]);
    off *= std::sin(std::numbers::pi * t);
    pts.emplace_back(pa.first + t * dx + off * nx, pa.second + t * dy + off * ny);
  }
  if (flip) std::reverse(pts.begin(), pts.end());
  return pts;
}

// A loop hung inside a ring from the points p and q that follow each other on it (the ring
// runs anticlockwise, so the inside is to the left), as the points to put between them:
// crossing, the two diagonals of p, q + left, p + left, q cross; else p, p + left, q + left, p
// again, then q: the ring touches itself at p.
inline std::vector<std::pair<double, double>> loopBetween(std::pair<double, double> p,
                                                          std::pair<double, double> q,
                                                          bool crossing) {
  const double lx = -(q.second - p.second), ly = q.first - p.first;
  if (crossing) return {{q.first + lx, q.second + ly}, {p.first + lx, p.second + ly}};
  return {{p.first + lx, p.second + ly}, {q.first + lx, q.second + ly}, p};
}

// The polygon of one ring through the points, closed.
inline std::unique_ptr<OGRPolygon> polygonOf(const std::vector<std::pair<double, double>>& pts) {
  auto ring = std::make_unique<OGRLinearRing>();
  ring->setNumPoints(static_cast<int>(pts.size()) + 1, FALSE);
  for (size_t k = 0; k < pts.size(); ++k)
    ring->setPoint(static_cast<int>(k), pts[k].first, pts[k].second);
  ring->setPoint(static_cast<int>(pts.size()), pts[0].first, pts[0].second);
  auto polygon = std::make_unique<OGRPolygon>();
  polygon->addRingDirectly(ring.release());
  return polygon;
}

// Loads row `id` (from 1) of a generated table: its name `prefix` and id, its code id.
inline void loadRegion(standins::mapinfo::BaseTable& table, const std::string& prefix, int32_t id,
                       OGRGeometryUniquePtr geometry) {
  namespace mi = standins::mapinfo;
  auto object = std::make_shared<mi::GeometryObject>(mi::ObjectKind::Region, std::move(geometry),
                                                     "Pen (1,2,0) Brush (2,16777215,0)");
  table.loadRow(mi::BaseTable::Row{{mi::Value(prefix + std::to_string(id)), mi::Value(id)},
                                   object, false});
}

// Commits the loaded table, and answers the graph of n rows with those pairs adjacent.
inline Graph commitWithGraph(standins::mapinfo::Session& session,
                             standins::mapinfo::BaseTable& table, const std::string& name,
                             int32_t n, const std::set<std::pair<int32_t, int32_t>>& pairs) {
  table.markEdited();
  session.interpreter().doStatements("Commit Table " + name);
  Graph g;
  g.adjacent.resize(static_cast<size_t>(n));
  for (const auto& [a, b] : pairs) {
    g.adjacent[static_cast<size_t>(a)].push_back(b);
    g.adjacent[static_cast<size_t>(b)].push_back(a);
  }
  return g;
}

}  // namespace detail

// Writes table `name` of n regions into `file` (a .tab path) through the session's interpreter,
// leaves it open, and answers its neighbour graph.
inline Graph writeRegionTable(standins::mapinfo::Session& session, const std::string& name,
                              const std::string& file, int32_t n, uint64_t seed = 29) {
  namespace mi = standins::mapinfo;
  const int32_t islands = n / (kIslandEvery + 1);
  const int32_t cells = n - islands;
  const auto cols = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(cells))));
  session.interpreter().doStatements("Create Table " + name +
                                     " (Name Char(16), Code Integer) File \"" + file + "\"");
  auto* table = static_cast<mi::BaseTable*>(session.tables().find(name));
  const detail::Lattice lattice{0.01, 10, 40, 0.3, 0.6, seed};
  const auto vertexKey = detail::Lattice::key;
  const auto vertex = [&](int64_t k, int64_t line) { return lattice.point(k, line); };
  std::unordered_map<uint64_t, std::vector<int32_t>> byVertex;
  int32_t row = 0;
  uint64_t holeKey = 1ull << 62;
  const auto addRow = [&](std::unique_ptr<OGRPolygon> polygon, const std::vector<uint64_t>& keys) {
    for (uint64_t key : keys) byVertex[key].push_back(row);
    ++row;
    detail::loadRegion(*table, "cell", row, OGRGeometryUniquePtr(polygon.release()));
  };
  for (int32_t c = 0; c < cells; ++c) {
    const int64_t i = c % cols, j = c / cols;
    const int64_t k0 = 2 * i + (j % 2);  // offset rows start half a cell on
    std::vector<std::pair<int64_t, int64_t>> corners = {{k0, j},         {k0 + 1, j},
                                                        {k0 + 2, j},     {k0 + 2, j + 1},
                                                        {k0 + 1, j + 1}, {k0, j + 1}};
    auto ring = std::make_unique<OGRLinearRing>();
    std::vector<uint64_t> keys;
    double cx = 0, cy = 0;
    for (const auto& [k, line] : corners) {
      const auto [x, y] = vertex(k, line);
      ring->addPoint(x, y);
      keys.push_back(vertexKey(k, line));
      cx += x / 6;
      cy += y / 6;
    }
    ring->closeRings();
    auto polygon = std::make_unique<OGRPolygon>();
    polygon->addRingDirectly(ring.release());
    const bool holed = c % kIslandEvery == kIslandEvery / 2 && row + 1 < n;
    std::unique_ptr<OGRPolygon> island;
    std::vector<uint64_t> islandKeys;
    if (holed) {
      const double r = 0.1 * lattice.scale;
      auto hole = std::make_unique<OGRLinearRing>();
      auto outer = std::make_unique<OGRLinearRing>();
      for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{
               {-r, -r}, {r, -r}, {r, r}, {-r, r}}) {
        hole->addPoint(cx + dx, cy + dy);
        outer->addPoint(cx + dx, cy + dy);
        islandKeys.push_back(++holeKey);
      }
      hole->closeRings();
      outer->closeRings();
      polygon->addRingDirectly(hole.release());
      keys.insert(keys.end(), islandKeys.begin(), islandKeys.end());
      island = std::make_unique<OGRPolygon>();
      island->addRingDirectly(outer.release());
    }
    addRow(std::move(polygon), keys);
    if (island) addRow(std::move(island), islandKeys);
  }
  std::map<std::pair<int32_t, int32_t>, int32_t> shared;
  for (const auto& [key, rows] : byVertex)
    for (size_t a = 0; a < rows.size(); ++a)
      for (size_t b = a + 1; b < rows.size(); ++b)
        ++shared[{std::min(rows[a], rows[b]), std::max(rows[a], rows[b])}];
  std::set<std::pair<int32_t, int32_t>> pairs;
  for (const auto& [pair, count] : shared)
    if (count >= 2) pairs.insert(pair);
  return detail::commitWithGraph(session, *table, name, row, pairs);
}

// Region tables of few regions with detailed outlines, as real coastlines and borders are: the
// same plane of cells, but every edge between two corners a wavy line of 330 to 3,300 points
// (so 2,000 to 20,000 a region), the same points in both regions it parts. Every 7th region's
// ring crosses itself (a small bow-tie loop hangs inside it from one of its edges) and every
// 11th touches itself (a small loop inside that starts and ends at one of its nodes), as a
// digitised coastline's rings now and then do. The graph: cells sharing an edge.
inline Graph writeDetailedTable(standins::mapinfo::Session& session, const std::string& name,
                                const std::string& file, int32_t n, uint64_t seed = 31) {
  namespace mi = standins::mapinfo;
  const auto cols = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  session.interpreter().doStatements("Create Table " + name +
                                     " (Name Char(16), Code Integer) File \"" + file + "\"");
  auto* table = static_cast<mi::BaseTable*>(session.tables().find(name));
  using Key = uint64_t;
  const detail::Lattice lattice{1, 10, 10, 0.2, 0.4, seed};
  const auto cornerKey = detail::Lattice::key;
  const auto corner = [&](int64_t k, int64_t line) { return lattice.point(k, line); };
  // 330 to 3,300 points an edge, as many in both regions it parts.
  const auto edgePoints = [&](Key a, std::pair<double, double> pa, Key b,
                              std::pair<double, double> pb) {
    const int m = static_cast<int>(
        330 * std::pow(10.0, detail::jitter(detail::edgeKey(a, b), seed + 1) + 0.5));
    return detail::wavyEdge(a, pa, b, pb, m, seed);
  };
  std::map<std::pair<Key, Key>, std::vector<int32_t>> byEdge;
  for (int32_t c = 0; c < n; ++c) {
    const int64_t i = c % cols, j = c / cols;
    const int64_t k0 = 2 * i + (j % 2);
    const std::pair<int64_t, int64_t> corners[] = {{k0, j},         {k0 + 1, j},
                                                   {k0 + 2, j},     {k0 + 2, j + 1},
                                                   {k0 + 1, j + 1}, {k0, j + 1}};
    std::vector<std::pair<double, double>> pts;
    for (size_t e = 0; e < 6; ++e) {
      const auto [ka, la] = corners[e];
      const auto [kb, lb] = corners[(e + 1) % 6];
      const Key a = cornerKey(ka, la), b = cornerKey(kb, lb);
      byEdge[{std::min(a, b), std::max(a, b)}].push_back(c);
      const auto pa = corner(ka, la), pb = corner(kb, lb);
      pts.push_back(pa);
      std::vector<std::pair<double, double>> along = edgePoints(a, pa, b, pb);
      if (e == 0 && (c % 7 == 3 || c % 11 == 5)) {
        // The loop hangs from the edge's 10th and 11th points.
        const auto loop = detail::loopBetween(along[10], along[11], c % 7 == 3);
        along.insert(along.begin() + 11, loop.begin(), loop.end());
      }
      pts.insert(pts.end(), along.begin(), along.end());
    }
    detail::loadRegion(*table, "region", c + 1,
                       OGRGeometryUniquePtr(detail::polygonOf(pts).release()));
  }
  std::set<std::pair<int32_t, int32_t>> pairs;
  for (const auto& [edge, rows] : byEdge)
    if (rows.size() == 2) pairs.insert({std::min(rows[0], rows[1]), std::max(rows[0], rows[1])});
  return detail::commitWithGraph(session, *table, name, n, pairs);
}

// A table that looks like the world's countries: few regions of very unequal detail. A plane
// of cells as above over 360 degrees of longitude, about a third of them sea; each land cell a
// region of 4 to 160 points an edge (most few), but for one giant region: a band of cells along
// the top over half the plane and on past 180 degrees, cut there into two parts (one ending at
// 180, one starting at -180, both along the cut), with 300 to 700 points an edge (tens of
// thousands in all), bordering dozens of small ones, its ring touching itself once on its coast
// (which GEOS finds invalid). One region has 300 tiny islands in the sea
// cells near it; many others one island in the sea cell to their right. Some rings cross
// themselves or touch themselves (loops as in the detailed table), and one region has an island
// that crosses its own coast (two parts that overlap, which GEOS fails on). The graph: regions
// sharing an edge.
inline Graph writeWorldTable(standins::mapinfo::Session& session, const std::string& name,
                             const std::string& file, int32_t n, uint64_t seed = 37) {
  namespace mi = standins::mapinfo;
  using Key = uint64_t;
  using Point = std::pair<double, double>;
  const double wanted = 1.75 * n;  // cells, sea and the giant's among them
  const auto rows =
      std::max<int32_t>(8, static_cast<int32_t>(std::lround(std::sqrt(wanted / 2.25))));
  const auto cols = std::max<int32_t>(12, static_cast<int32_t>(std::ceil(wanted / rows)));
  const int32_t giantCols = cols / 2;              // within the plane
  const int32_t wrapCols = std::max(2, cols / 12);  // past 180 degrees
  const int32_t giantRows = std::max(2, rows / 4);
  const double scale = 360.0 / cols;
  const detail::Lattice lattice{scale, -180, -75, 0.2, 0.4, seed};
  const auto cornerKey = detail::Lattice::key;
  const int32_t span = cols + wrapCols;  // cells a row, the giant's past 180 among them
  const auto cellId = [&](int32_t i, int32_t j) { return j * span + i; };
  const auto corners = [&](int32_t i, int32_t j) {
    const int64_t k0 = 2 * i + (j % 2);
    return std::array<std::pair<int64_t, int64_t>, 6>{
        {{k0, j}, {k0 + 1, j}, {k0 + 2, j}, {k0 + 2, j + 1}, {k0 + 1, j + 1}, {k0, j + 1}}};
  };
  const auto giant = [&](int32_t i, int32_t j) {
    return j >= rows - giantRows && i >= cols - giantCols && i < span;
  };
  // The region of each cell (-1: sea or outside): the giant is region 0, the others number in
  // the cells' order, row by row.
  std::vector<int32_t> region(static_cast<size_t>(span * rows), -1);
  std::vector<std::vector<int32_t>> cellsOf(1);
  for (int32_t j = 0; j < rows; ++j)
    for (int32_t i = 0; i < span; ++i) {
      int32_t r = -1;
      if (giant(i, j)) {
        r = 0;
      } else if (i < cols) {
        double maxX = -1e9;
        for (const auto& [k, line] : corners(i, j))
          maxX = std::max(maxX, lattice.point(k, line).first);
        const bool sea = maxX > 179 || (j >= rows - giantRows - 1 && i <= wrapCols + 1) ||
                         detail::jitter(static_cast<uint64_t>(cellId(i, j)), seed + 5) < -0.2;
        if (!sea) {
          r = static_cast<int32_t>(cellsOf.size());
          cellsOf.emplace_back();
        }
      }
      region[static_cast<size_t>(cellId(i, j))] = r;
      if (r >= 0) cellsOf[static_cast<size_t>(r)].push_back(cellId(i, j));
    }
  std::map<std::pair<Key, Key>, std::vector<int32_t>> cellsByEdge;  // land cells
  for (int32_t j = 0; j < rows; ++j)
    for (int32_t i = 0; i < span; ++i) {
      if (region[static_cast<size_t>(cellId(i, j))] < 0) continue;
      const auto cs = corners(i, j);
      for (size_t e = 0; e < 6; ++e) {
        const Key a = cornerKey(cs[e].first, cs[e].second);
        const Key b = cornerKey(cs[(e + 1) % 6].first, cs[(e + 1) % 6].second);
        cellsByEdge[{std::min(a, b), std::max(a, b)}].push_back(cellId(i, j));
      }
    }
  const auto regionOf = [&](int32_t cell) { return region[static_cast<size_t>(cell)]; };
  // Points an edge: the giant's many, the others 4 to 160, most of them few.
  const auto edgeCount = [&](Key a, Key b) {
    const double u = detail::jitter(detail::edgeKey(a, b), seed + 1) + 0.5;
    for (int32_t cell : cellsByEdge[{std::min(a, b), std::max(a, b)}])
      if (regionOf(cell) == 0) return static_cast<int>(300 + 400 * u);
    return static_cast<int>(4 * std::pow(40.0, u * u));
  };
  const auto across = [&](int32_t cell, Key a, Key b) {
    for (int32_t other : cellsByEdge[{std::min(a, b), std::max(a, b)}])
      if (other != cell) return other;
    return -1;
  };

  // The boundary of each region's cells: the edges it shares with no cell of its own, chained
  // into rings (every corner has one such edge going out at most: three cells meet at each).
  const auto outline = [&](int32_t r, std::vector<std::vector<Point>>& rings) {
    struct Directed {
      Key to;
      std::vector<Point> points;  // from its first corner, the last left out
    };
    std::map<Key, Directed> out;
    bool coastLoop = r == 0;  // the giant's ring touches itself once, on its coast
    for (int32_t cell : cellsOf[static_cast<size_t>(r)]) {
      const int32_t i = cell % span, j = cell / span;
      const auto cs = corners(i, j);
      const bool single = cellsOf[static_cast<size_t>(r)].size() == 1;
      for (size_t e = 0; e < 6; ++e) {
        const auto [ka, la] = cs[e];
        const auto [kb, lb] = cs[(e + 1) % 6];
        const Key a = cornerKey(ka, la), b = cornerKey(kb, lb);
        const int32_t other = across(cell, a, b);
        if (other >= 0 && regionOf(other) == r) continue;
        const Point pa = lattice.point(ka, la), pb = lattice.point(kb, lb);
        std::vector<Point> along = detail::wavyEdge(a, pa, b, pb, edgeCount(a, b), seed);
        if (single && e == 0 && along.size() >= 12 && (r % 37 == 3 || r % 41 == 5)) {
          const auto loop = detail::loopBetween(along[10], along[11], r % 37 == 3);
          along.insert(along.begin() + 11, loop.begin(), loop.end());
        } else if (coastLoop && other < 0 && along.size() >= 12) {
          const auto loop = detail::loopBetween(along[10], along[11], false);
          along.insert(along.begin() + 11, loop.begin(), loop.end());
          coastLoop = false;
        }
        along.insert(along.begin(), pa);
        out[a] = Directed{b, std::move(along)};
      }
    }
    while (!out.empty()) {
      std::vector<Point> ring;
      Key at = out.begin()->first;
      while (out.count(at)) {
        auto node = out.extract(at);
        ring.insert(ring.end(), node.mapped().points.begin(), node.mapped().points.end());
        at = node.mapped().to;
      }
      rings.push_back(std::move(ring));
    }
  };
  // The part of a ring on one side of x = 180 (the ring meets the line twice), shifted by
  // `shift`; the cut along the line gets a point every half degree, as real cuts have.
  const auto clip = [](const std::vector<Point>& ring, bool east, double shift) {
    const auto inside = [&](const Point& p) { return east ? p.first >= 180 : p.first <= 180; };
    std::vector<Point> part;
    for (size_t k = 0; k < ring.size(); ++k) {
      const Point& p = ring[k];
      const Point& q = ring[(k + 1) % ring.size()];
      if (inside(p)) part.push_back(p);
      if (inside(p) != inside(q)) {
        const double t = (180 - p.first) / (q.first - p.first);
        const Point cut{180, p.second + t * (q.second - p.second)};
        if (!part.empty() && part.back().first == 180 && !inside(p)) {
          const double y0 = part.back().second, y1 = cut.second;
          const int steps = static_cast<int>(std::abs(y1 - y0) / 0.5);
          for (int s = 1; s < steps; ++s) part.push_back({180, y0 + (y1 - y0) * s / steps});
        }
        part.push_back(cut);
      }
    }
    // The cut that closes the ring runs from its last point to its first.
    if (part.size() > 1 && part.back().first == 180 && part.front().first == 180) {
      const double y0 = part.back().second, y1 = part.front().second;
      const int steps = static_cast<int>(std::abs(y1 - y0) / 0.5);
      for (int s = 1; s < steps; ++s) part.push_back({180, y0 + (y1 - y0) * s / steps});
    }
    for (Point& p : part) p.first += shift;
    return part;
  };
  const auto centre = [&](int32_t cell) {
    Point c{0, 0};
    for (const auto& [k, line] : corners(cell % span, cell / span)) {
      const Point p = lattice.point(k, line);
      c.first += p.first / 6;
      c.second += p.second / 6;
    }
    return c;
  };
  // A small island: `points` points on a wobbly circle.
  const auto island = [&](Point c, double radius, int points, uint64_t key) {
    std::vector<Point> pts;
    for (int k = 0; k < points; ++k) {
      const double t = 2 * std::numbers::pi * k / points;
      const double wobble = detail::jitter(key * 64 + static_cast<uint64_t>(k), seed + 7);
      const double r = radius * (1 + 0.3 * wobble);
      pts.emplace_back(c.first + r * std::cos(t), c.second + r * std::sin(t));
    }
    return pts;
  };

  // The sea cell's outline, and whether an island lies well inside it.
  const auto seaHolds = [&](int32_t cell, const std::vector<Point>& pts) {
    const auto cs = corners(cell % span, cell / span);
    std::vector<Point> ring;
    for (size_t e = 0; e < 6; ++e) {
      const Key a = cornerKey(cs[e].first, cs[e].second);
      const Key b = cornerKey(cs[(e + 1) % 6].first, cs[(e + 1) % 6].second);
      const Point pa = lattice.point(cs[e].first, cs[e].second);
      ring.push_back(pa);
      const std::vector<Point> along = detail::wavyEdge(
          a, pa, b, lattice.point(cs[(e + 1) % 6].first, cs[(e + 1) % 6].second),
          edgeCount(a, b), seed);
      ring.insert(ring.end(), along.begin(), along.end());
    }
    const auto sea = detail::polygonOf(ring);
    const auto land = detail::polygonOf(pts);
    return sea->Contains(land.get());
  };
  // Islands: 300 for the region nearest three quarters along the second row, in the sea cells
  // of the rows and columns near it; one for each other region left of a sea cell.
  const auto regions = static_cast<int32_t>(cellsOf.size());
  std::vector<std::vector<std::vector<Point>>> islands(static_cast<size_t>(regions));
  int32_t archipelago = -1;
  for (int32_t i = (3 * cols) / 4; i < cols && archipelago < 0; ++i)
    if (regionOf(cellId(i, 1)) > 0) archipelago = regionOf(cellId(i, 1));
  const auto archipelagoSea = [&](int32_t i, int32_t j) {
    return archipelago > 0 && j < 7 && i >= cols / 2;
  };
  int placed = 0;
  for (int32_t j = 0; j < rows; ++j)
    for (int32_t i = 0; i < cols; ++i) {
      const int32_t cell = cellId(i, j);
      if (regionOf(cell) >= 0 || !archipelagoSea(i, j)) continue;
      const Point c = centre(cell);
      for (int gx = -2; gx <= 2; ++gx)
        for (int gy = -2; gy <= 2 && placed < 300; ++gy) {
          std::vector<Point> pts =
              island({c.first + 0.1 * scale * gx, c.second + 0.05 * scale * gy}, 0.02 * scale,
                     6 + placed % 5, static_cast<uint64_t>(cell * 25 + (gx + 2) * 5 + gy + 2));
          if (!seaHolds(cell, pts)) continue;
          islands[static_cast<size_t>(archipelago)].push_back(std::move(pts));
          ++placed;
        }
    }
  for (int32_t j = 0; j < rows; ++j)
    for (int32_t i = 1; i < cols; ++i) {
      const int32_t cell = cellId(i, j), left = regionOf(cellId(i - 1, j));
      if (regionOf(cell) >= 0 || left <= 0 || left == archipelago || archipelagoSea(i, j)) continue;
      std::vector<Point> pts = island(centre(cell), 0.06 * scale, 9, static_cast<uint64_t>(cell));
      if (seaHolds(cell, pts)) islands[static_cast<size_t>(left)].push_back(std::move(pts));
    }
  // One island across its region's coast: on the middle point of the right edge of the first
  // small region with sea to its right.
  for (int32_t cell = 0; cell < span * rows; ++cell) {
    const int32_t i = cell % span, j = cell / span, r = regionOf(cell);
    if (r <= 0 || r == archipelago || i + 1 >= cols || regionOf(cellId(i + 1, j)) >= 0) continue;
    const auto cs = corners(i, j);
    const Key a = cornerKey(cs[2].first, cs[2].second), b = cornerKey(cs[3].first, cs[3].second);
    const std::vector<Point> along =
        detail::wavyEdge(a, lattice.point(cs[2].first, cs[2].second), b,
                         lattice.point(cs[3].first, cs[3].second), edgeCount(a, b), seed);
    islands[static_cast<size_t>(r)].push_back(
        island(along[along.size() / 2], 0.03 * scale, 8, static_cast<uint64_t>(cell)));
    break;
  }

  session.interpreter().doStatements("Create Table " + name +
                                     " (Name Char(16), Code Integer) File \"" + file + "\"");
  auto* table = static_cast<mi::BaseTable*>(session.tables().find(name));
  for (int32_t r = 0; r < regions; ++r) {
    std::vector<std::vector<Point>> rings;
    outline(r, rings);
    std::vector<std::unique_ptr<OGRPolygon>> parts;
    for (const std::vector<Point>& ring : rings) {
      if (r == 0) {  // the giant: cut at 180 degrees, its part past the cut moved to -180
        parts.push_back(detail::polygonOf(clip(ring, false, 0)));
        parts.push_back(detail::polygonOf(clip(ring, true, -360)));
      } else {
        parts.push_back(detail::polygonOf(ring));
      }
    }
    for (const std::vector<Point>& pts : islands[static_cast<size_t>(r)])
      parts.push_back(detail::polygonOf(pts));
    OGRGeometryUniquePtr g;
    if (parts.size() == 1) {
      g.reset(parts.front().release());
    } else {
      auto multi = std::make_unique<OGRMultiPolygon>();
      for (auto& part : parts) multi->addGeometryDirectly(part.release());
      g.reset(multi.release());
    }
    detail::loadRegion(*table, "country", r + 1, std::move(g));
  }
  std::set<std::pair<int32_t, int32_t>> pairs;
  for (const auto& [edge, cells] : cellsByEdge) {
    if (cells.size() != 2) continue;
    const int32_t a = regionOf(cells[0]), b = regionOf(cells[1]);
    if (a != b) pairs.insert({std::min(a, b), std::max(a, b)});
  }
  return detail::commitWithGraph(session, *table, name, regions, pairs);
}

// A DSATUR colouring of the graph with four colours (the most saturated vertex first, ties to
// the higher degree): the vertices no colour fits are left out and counted.
inline int32_t dsaturLeftovers(const Graph& g) {
  const auto n = static_cast<int32_t>(g.adjacent.size());
  std::vector<int8_t> colour(static_cast<size_t>(n), 0);
  std::vector<uint8_t> seen(static_cast<size_t>(n), 0);  // bit c-1: a neighbour has colour c
  std::vector<uint8_t> done(static_cast<size_t>(n), 0);
  const auto saturation = [&](int32_t v) {
    return __builtin_popcount(seen[static_cast<size_t>(v)]);
  };
  std::set<std::tuple<int, int, int32_t>> queue;  // (-saturation, -degree, vertex)
  for (int32_t v = 0; v < n; ++v)
    queue.insert({0, -static_cast<int>(g.adjacent[static_cast<size_t>(v)].size()), v});
  int32_t left = 0;
  while (!queue.empty()) {
    const int32_t v = std::get<2>(*queue.begin());
    queue.erase(queue.begin());
    done[static_cast<size_t>(v)] = 1;
    int8_t c = 1;
    while (c <= 4 && (seen[static_cast<size_t>(v)] & (1u << (c - 1)))) ++c;
    if (c > 4) {
      ++left;
      continue;
    }
    colour[static_cast<size_t>(v)] = c;
    for (int32_t w : g.adjacent[static_cast<size_t>(v)]) {
      if (done[static_cast<size_t>(w)]) continue;
      const int degree = -static_cast<int>(g.adjacent[static_cast<size_t>(w)].size());
      queue.erase({-saturation(w), degree, w});
      seen[static_cast<size_t>(w)] |= static_cast<uint8_t>(1u << (c - 1));
      queue.insert({-saturation(w), degree, w});
    }
  }
  return left;
}

}  // namespace region_tables
