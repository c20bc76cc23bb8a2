// Region tables for the shading benchmarks: a plane cut into cells around seeded points, six
// neighbours each (rows of cells offset by half a cell, every corner moved at random),
// neighbours sharing exact vertices; now and then a cell with a hole and an island region in
// it. The table is written through the simulated MapInfo as a real .TAB; the neighbour graph
// (cells sharing more than one vertex) comes with it, worked out from the shared vertices.
#pragma once

#include <ogr_geometry.h>

#include <algorithm>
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
  const std::string style = "Pen (1,2,0) Brush (2,16777215,0)";
  std::unordered_map<uint64_t, std::vector<int32_t>> byVertex;
  int32_t row = 0;
  uint64_t holeKey = 1ull << 62;
  const auto addRow = [&](std::unique_ptr<OGRPolygon> polygon, const std::vector<uint64_t>& keys) {
    for (uint64_t key : keys) byVertex[key].push_back(row);
    ++row;
    auto object = std::make_shared<mi::GeometryObject>(
        mi::ObjectKind::Region, OGRGeometryUniquePtr(polygon.release()), style);
    table->loadRow(mi::BaseTable::Row{
        {mi::Value(std::string("cell") + std::to_string(row)), mi::Value(row)}, object, false});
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
  table->markEdited();
  session.interpreter().doStatements("Commit Table " + name);

  Graph g;
  g.adjacent.resize(static_cast<size_t>(row));
  std::map<std::pair<int32_t, int32_t>, int32_t> shared;
  for (const auto& [key, rows] : byVertex)
    for (size_t a = 0; a < rows.size(); ++a)
      for (size_t b = a + 1; b < rows.size(); ++b)
        ++shared[{std::min(rows[a], rows[b]), std::max(rows[a], rows[b])}];
  for (const auto& [pair, count] : shared) {
    if (count < 2) continue;
    g.adjacent[static_cast<size_t>(pair.first)].push_back(pair.second);
    g.adjacent[static_cast<size_t>(pair.second)].push_back(pair.first);
  }
  return g;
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
  // The points of the edge from corner a to corner b, both left out, in that direction: worked
  // out from the lower key to the higher, so that the two regions parted by it share them.
  const auto edgePoints = [&](Key a, std::pair<double, double> pa, Key b,
                              std::pair<double, double> pb) {
    const bool flip = b < a;
    if (flip) {
      std::swap(a, b);
      std::swap(pa, pb);
    }
    const Key key = a * 0x100000001B3ull ^ b;
    const int m = static_cast<int>(330 * std::pow(10.0, detail::jitter(key, seed + 1) + 0.5));
    const double dx = pb.first - pa.first, dy = pb.second - pa.second;
    const double nx = -dy, ny = dx;  // the normal, as long as the edge
    double phase[6], weight[6];
    for (int w = 0; w < 6; ++w) {
      phase[w] = 6.3 * detail::jitter(key + static_cast<Key>(w), seed + 2);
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
  };
  const std::string style = "Pen (1,2,0) Brush (2,16777215,0)";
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
        // The loop hangs from the edge's 10th and 11th points, on the inner side (the cell
        // runs anticlockwise, so the inside is to the left).
        const auto p = along[10], q = along[11];
        const double lx = -(q.second - p.second), ly = q.first - p.first;
        std::vector<std::pair<double, double>> loop;
        if (c % 7 == 3)  // p, q + left, p + left, q: the two diagonals cross
          loop = {{q.first + lx, q.second + ly}, {p.first + lx, p.second + ly}};
        else  // p, p + left, q + left, p again, then q
          loop = {{p.first + lx, p.second + ly}, {q.first + lx, q.second + ly}, p};
        along.insert(along.begin() + 11, loop.begin(), loop.end());
      }
      pts.insert(pts.end(), along.begin(), along.end());
    }
    auto ring = std::make_unique<OGRLinearRing>();
    ring->setNumPoints(static_cast<int>(pts.size()) + 1, FALSE);
    for (size_t k = 0; k < pts.size(); ++k)
      ring->setPoint(static_cast<int>(k), pts[k].first, pts[k].second);
    ring->setPoint(static_cast<int>(pts.size()), pts[0].first, pts[0].second);
    auto polygon = std::make_unique<OGRPolygon>();
    polygon->addRingDirectly(ring.release());
    auto object = std::make_shared<mi::GeometryObject>(
        mi::ObjectKind::Region, OGRGeometryUniquePtr(polygon.release()), style);
    table->loadRow(mi::BaseTable::Row{
        {mi::Value(std::string("region") + std::to_string(c + 1)), mi::Value(c + 1)}, object,
        false});
  }
  table->markEdited();
  session.interpreter().doStatements("Commit Table " + name);

  Graph g;
  g.adjacent.resize(static_cast<size_t>(n));
  std::set<std::pair<int32_t, int32_t>> pairs;
  for (const auto& [edge, rows] : byEdge)
    if (rows.size() == 2) pairs.insert({std::min(rows[0], rows[1]), std::max(rows[0], rows[1])});
  for (const auto& [a, b] : pairs) {
    g.adjacent[static_cast<size_t>(a)].push_back(b);
    g.adjacent[static_cast<size_t>(b)].push_back(a);
  }
  return g;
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
