// The colour choice of the shading run for one region R: its members (the rows sharing more
// than one node with R, R among them) read from MapInfo into interset, the graph among them,
// the ring of rows touching any member (intersetx), and colours 1 to 4 for R and for the
// neighbours the rules reach. Every list is sized for the region at hand: there is no limit on
// members or ring rows, and lobj1<n> variables are made as a set needs more of them.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/shading.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "platform/automation/variant.h"
#include "platform/mbtext.h"

namespace tessaly {
namespace {

constexpr int16_t kColours = 4;

std::string memberObject(int32_t i) {
  return "lobj1" + platform::mbPlain(int64_t{i});
}

int64_t evalWhole(const std::string& expression) {
  return static_cast<int64_t>(platform::leadingNumber(mapInfo().Eval(expression)));
}

bool eot(const std::string& table) {
  return mapInfo().Eval("Eot(" + table + ")") == "T";
}

// Sizes the member lists for n members (entries 1..n).
void sizeMembers(int32_t n) {
  auto& s = shading;
  const auto size = static_cast<size_t>(n) + 1;
  s.gMemberPrid.assign(size, 0);
  s.gMemberColour.assign(size, 0);
  s.gMemberIndex.assign(size, 0);
  s.gAdjList.assign(size, 0);
  s.gNeighbourList.assign(1, 0);
  s.gMemberAdj.assign(size, {});
}

// Makes lobj1<n> for every member index up to n that no earlier set needed.
void makeMemberObjects(int32_t n) {
  while (shading.gMemberObjectsMade < n) {
    mapInfo().Do("Dim " + memberObject(shading.gMemberObjectsMade + 1) + " as Object");
    ++shading.gMemberObjectsMade;
  }
}

// interset: the rows sharing more than one node with robj, robj's among them.
void selectMembers() {
  std::string interset = "interset", none;
  if (findtable(interset, none)) mapInfo().Do("Close Table interset");
  mapInfo().Do(
      "Select * from vqpolys where "
      "Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), 20))) > 1 "
      "into interset noselect");
}

bool wrapped(int32_t prid) {
  const auto& w = shading.gRowWrapped;
  return prid > 0 && static_cast<size_t>(prid) < w.size() && w[static_cast<size_t>(prid)] != 0;
}

uint64_t pairKey(int32_t a, int32_t b) {
  return (static_cast<uint64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
}

// The node count, 2 for two or more, of IntersectNodes(a, b, mode) for the objects a and b of
// the rows pa and pb (MapBasic expressions): asked of MapInfo the first time the pair comes up
// in the run, its answer the same either way round.
int16_t pairNodes(int32_t pa, int32_t pb, const std::string& a, const std::string& b, int mode) {
  auto& known = mode == 6 ? shading.gPairNodes6 : shading.gPairNodes7;
  const bool keep = pa > 0 && pb > 0 && pa != pb;
  if (keep) {
    const auto at = known.find(pairKey(pa, pb));
    if (at != known.end()) return at->second;
  }
  const int64_t nodes = evalWhole("ObjectInfo(IntersectNodes(" + a + ", " + b + ", " +
                                  std::to_string(mode) + "), 20)");
  const auto count = static_cast<int16_t>(std::clamp<int64_t>(nodes, 0, 2));
  if (keep) known.emplace(pairKey(pa, pb), count);
  return count;
}

// Whether the rows pa and pb, a ring crossing 180 degrees among them, share more than one node
// where their outlines really meet (WrappedPairTouches).
bool wrappedPairTouches(int32_t pa, int32_t pb, const std::string& a, const std::string& b) {
  return pairNodes(pa, pb, a, b, 6) > 1;
}

bool adjacent(int32_t i, int32_t j) {
  const auto& flags = shading.gMemberAdj[static_cast<size_t>(i)].flags;
  return static_cast<size_t>(j) < flags.size() && flags[static_cast<size_t>(j)] != 0;
}

}  // namespace

void ClearShadeArrays() {
  auto& s = shading;
  sizeMembers(0);
  s.gRingColour.assign(1, 0);
  s.gRingPrid.assign(1, 0);
  s.gRingAdj.assign(1, {});
  s.gColourUse.fill(0);
  s.gMemberCount = 0;
  s.gUsedColours = 0;
  s.gFreeColour = 0;
  s.gRingCount = 0;
}

void CountUsedColours() {
  auto& s = shading;
  s.gFreeColour = 0;
  for (int16_t c = 1; c <= kColours; ++c) {
    if (s.gColourUse[static_cast<size_t>(c)] > 0)
      ++s.gUsedColours;
    else if (s.gFreeColour == 0)
      s.gFreeColour = c;
  }
}

void ColourFromNeighbours(int32_t& prid) {
  auto& s = shading;
  const std::string& pridCol = s.gShadePridColumn;
  selectMembers();

  s.gUsedColours = 0;
  s.gFreeColour = 0;
  s.gColourUse.fill(0);
  const int64_t rows = evalWhole("TableInfo(interset," + platform::mbSigned(kTableInfoRows) + ")");
  s.gMemberCount = static_cast<int32_t>(std::clamp<int64_t>(rows, 0, INT32_MAX));
  sizeMembers(s.gMemberCount);
  if (s.gMemberCount < 1) return;
  makeMemberObjects(s.gMemberCount);

  int32_t self = 0, kept = 0;
  const int32_t rowsRead = s.gMemberCount;
  mapInfo().Do("Fetch first from interset");
  for (int32_t row = 1; row <= rowsRead && !eot("interset"); ++row) {
    const int32_t i = kept + 1;
    const auto k = static_cast<size_t>(i);
    const auto memberPrid = static_cast<int32_t>(evalWhole("interset." + pridCol));
    mapInfo().Do(memberObject(i) + " = interset.obj");
    // A ring crossing 180 degrees is a member only where it really meets R.
    if (memberPrid != prid && (wrapped(memberPrid) || wrapped(prid)) &&
        !wrappedPairTouches(memberPrid, prid, memberObject(i), "robj")) {
      mapInfo().Do("Fetch next from interset");
      continue;
    }
    // The selection found it sharing more than one node with R: the member graph need not ask.
    if (memberPrid > 0 && prid > 0 && memberPrid != prid)
      shading.gPairNodes7.emplace(pairKey(memberPrid, prid), int16_t{2});
    kept = i;
    if (memberPrid != prid)
      s.gNeighbourList.push_back(i);
    else
      self = i;
    s.gMemberPrid[k] = memberPrid;
    s.gMemberIndex[k] = i;
    s.gMemberColour[k] = static_cast<int16_t>(evalWhole("interset." + s.gShadeColourColumn));
    mapInfo().Do("Fetch next from interset");
  }
  s.gMemberCount = kept;
  getadjmap();
  // What the set tells of the table's graph: R's neighbours whole, and the pairs among them.
  if (self > 0) {
    for (int32_t i = 1; i <= s.gMemberCount; ++i)
      if (i != self) NoteNeighbours(prid, s.gMemberPrid[static_cast<size_t>(i)]);
    if (static_cast<size_t>(prid) < s.gRowNeighboursWhole.size())
      s.gRowNeighboursWhole[static_cast<size_t>(prid)] = 1;
  }
  for (int32_t i = 1; i <= s.gMemberCount; ++i)
    for (int32_t j = i + 1; j <= s.gMemberCount; ++j)
      if (adjacent(i, j))
        NoteNeighbours(s.gMemberPrid[static_cast<size_t>(i)], s.gMemberPrid[static_cast<size_t>(j)]);
  ColourFromGraph(self);
}

void ColourFromGraph(int32_t self) {
  auto& s = shading;
  s.gColourUse.fill(0);
  for (int32_t i = 1; i <= s.gMemberCount; ++i) {
    const int16_t c = s.gMemberColour[static_cast<size_t>(i)];
    if (c > 0 && c <= kColours) ++s.gColourUse[static_cast<size_t>(c)];
  }
  s.gUsedColours = 0;
  CountUsedColours();
  if (s.gUsedColours == 3 && self > 0) s.gMemberColour[static_cast<size_t>(self)] = s.gFreeColour;

  const auto neighbours = static_cast<int32_t>(s.gNeighbourList.size()) - 1;
  s.gAdjList.assign(s.gNeighbourList.size(), 0);
  ResolveNeighbourColours(s.gNeighbourList, neighbours, s.gAdjList, 1);

  if (self == 0) return;
  std::array<bool, kColours + 1> taken{};
  for (int32_t i = 1; i <= s.gMemberCount; ++i) {
    const int16_t c = s.gMemberColour[static_cast<size_t>(i)];
    if (c > 0 && c <= kColours) taken[static_cast<size_t>(c)] = true;
  }
  for (int16_t c = 1; c <= kColours; ++c) {
    if (taken[static_cast<size_t>(c)]) continue;
    s.gMemberColour[static_cast<size_t>(self)] = c;
    s.gFreeColour = c;
    return;
  }
}

void getadjmap() {
  auto& s = shading;
  const std::string& pridCol = s.gShadePridColumn;
  int32_t working = 0;
  // A region's ring starts empty: nothing of the region before is kept.
  s.gRingCount = 0;
  s.gRingColour.assign(1, 0);
  s.gRingPrid.assign(1, 0);
  const auto members = static_cast<size_t>(s.gMemberCount) + 1;
  s.gRingAdj.assign(members, {});
  trapped(
      [&] {
        for (int32_t i = 1; i <= s.gMemberCount; ++i) {
          auto& rec = s.gMemberAdj[static_cast<size_t>(i)];
          rec.count = 0;
          rec.flags.assign(members, 0);
        }
        // Each pair once: the nodes two objects share are the same either way round.
        for (int32_t i = 1; i <= s.gMemberCount; ++i) {
          working = i;
          const int32_t pi = s.gMemberPrid[static_cast<size_t>(i)];
          for (int32_t j = i + 1; j <= s.gMemberCount; ++j) {
            const int32_t pj = s.gMemberPrid[static_cast<size_t>(j)];
            if (wrapped(pi) || wrapped(pj)) {
              if (!wrappedPairTouches(pi, pj, memberObject(i), memberObject(j))) continue;
            } else if (pairNodes(pi, pj, memberObject(i), memberObject(j), 7) <= 1) {
              continue;
            }
            for (const auto& [from, to] : {std::pair{i, j}, std::pair{j, i}}) {
              auto& rec = s.gMemberAdj[static_cast<size_t>(from)];
              rec.flags[static_cast<size_t>(to)] = 1;
              ++rec.count;
            }
          }
        }

        working = 0;
        mapInfo().Do(
            "Select * from vqpolys where obj intersects any (select obj from interset)  order by " +
            pridCol + " into intersetx noselect");
        mapInfo().Do("Fetch first from intersetx");
        int32_t previous = 0;
        bool first = true;
        while (!eot("intersetx")) {
          const auto rowPrid = static_cast<int32_t>(evalWhole("intersetx." + pridCol));
          if (first || rowPrid != previous) {
            first = false;
            previous = rowPrid;
            const int32_t k = ++s.gRingCount;
            working = k;
            s.gRingColour.push_back(
                static_cast<int16_t>(evalWhole("intersetx." + s.gShadeColourColumn)));
            s.gRingPrid.push_back(rowPrid);
            for (int32_t j = 1; j <= s.gMemberCount; ++j) {
              if (s.gMemberPrid[static_cast<size_t>(j)] == rowPrid) continue;
              // Where a ring crossing 180 degrees is one of the two, its nodes alone.
              const int32_t memberPrid = s.gMemberPrid[static_cast<size_t>(j)];
              const int mode = wrapped(rowPrid) || wrapped(memberPrid) ? 6 : 7;
              if (pairNodes(rowPrid, memberPrid, "intersetx.obj", memberObject(j), mode) <= 0)
                continue;
              auto& rec = s.gRingAdj[static_cast<size_t>(j)];
              rec.flags.resize(static_cast<size_t>(k) + 1, 0);
              rec.flags[static_cast<size_t>(k)] = 1;
              ++rec.count;
            }
          }
          mapInfo().Do("Fetch next from intersetx");
        }
      },
      [&](const std::string& error) {
        writelog("Error Reported (getadjmap) " + platform::mbPlain(int64_t{working}) + " " +
                 platform::mbPlain(int64_t{s.gMemberCount}) + " " + error);
      });
}

void ResolveNeighbourColours(const std::vector<int32_t>& list, int32_t n, std::vector<int32_t>& out,
                             int16_t mode) {
  auto& s = shading;
  const auto at = [](const std::vector<int32_t>& v, int32_t k) { return v[static_cast<size_t>(k)]; };
  for (int32_t p = 1; p <= n; ++p) {
    out.assign(static_cast<size_t>(n) + 1, 0);
    int32_t k = 0;
    for (int32_t q = 1; q <= n; ++q)
      if (q != p && adjacent(at(list, p), at(list, q))) out[static_cast<size_t>(++k)] = at(list, q);
    if (k == 0) {
      if (mode == 1) continue;
      out[1] = at(list, p);
      k = 1;
    }
    if (k >= 2) {
      if (mode == 1) {
        std::vector<int32_t> work;
        const std::vector<int32_t> level(out);
        ResolveNeighbourColours(level, k, work, 2);
      }
      continue;
    }
    const int32_t x = out[1];
    if (s.gMemberColour[static_cast<size_t>(x)] > 0) continue;

    std::array<bool, kColours + 1> free{};
    free.fill(true);
    for (int32_t y = 1; y <= s.gMemberCount; ++y) {
      const int16_t c = s.gMemberColour[static_cast<size_t>(y)];
      if (y != x && adjacent(x, y) && c > 0 && c <= kColours) free[static_cast<size_t>(c)] = false;
    }
    std::vector<int32_t> touching;
    const auto& ring = s.gRingAdj[static_cast<size_t>(x)].flags;
    for (int32_t r = 1; r <= s.gRingCount; ++r) {
      if (static_cast<size_t>(r) >= ring.size() || !ring[static_cast<size_t>(r)]) continue;
      const int16_t c = s.gRingColour[static_cast<size_t>(r)];
      if (c > 0 && c <= kColours) free[static_cast<size_t>(c)] = false;
      touching.push_back(s.gRingPrid[static_cast<size_t>(r)]);
    }

    int16_t chosen = 0;
    for (int32_t q = 1; q <= n && chosen == 0; ++q) {
      const int32_t e = at(list, q);
      if (e == x) continue;
      if (std::find(touching.begin(), touching.end(), s.gMemberPrid[static_cast<size_t>(e)]) !=
          touching.end())
        continue;
      const int16_t c = s.gMemberColour[static_cast<size_t>(e)];
      if (c > 0 && c <= kColours && free[static_cast<size_t>(c)]) chosen = c;
    }
    for (int16_t c = 1; c <= kColours && chosen == 0; ++c)
      if (free[static_cast<size_t>(c)]) chosen = c;
    if (chosen == 0) continue;
    s.gMemberColour[static_cast<size_t>(x)] = chosen;
    s.gFreeColour = chosen;
  }
}

void BeginShadeGraph(int32_t n) {
  auto& s = shading;
  const auto size = static_cast<size_t>(std::max(n, 0)) + 1;
  s.gRowIsRegion.assign(size, 0);
  s.gRowWrapped.assign(size, 0);
  s.gRowColour.assign(size, 0);
  s.gRowNeighbours.assign(size, {});
  s.gRowNeighboursWhole.assign(size, 0);
  s.gPairNodes7.clear();
  s.gPairNodes6.clear();
}

void NoteNeighbours(int32_t a, int32_t b) {
  auto& s = shading;
  const size_t n = s.gRowNeighbours.size();
  if (a == b || a <= 0 || b <= 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n)
    return;
  if (!s.gRowIsRegion[static_cast<size_t>(a)] || !s.gRowIsRegion[static_cast<size_t>(b)]) return;
  for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
    auto& list = s.gRowNeighbours[static_cast<size_t>(from)];
    const auto at = std::lower_bound(list.begin(), list.end(), to);
    if (at == list.end() || *at != to) list.insert(at, to);
  }
}

bool WrappedPairTouches(const std::string& a, const std::string& b) {
  return pairNodes(0, 0, a, b, 6) > 1;
}

namespace {

constexpr int16_t kShades = 5;

// The recolouring of PartColours over one region v.
class Parting {
 public:
  Parting(std::vector<int16_t>& colours,
          const std::function<std::vector<int32_t>(int32_t)>& neighbours)
      : colours_(colours), neighbours_(neighbours) {}

  std::vector<int32_t> changed;

  int16_t colour(int32_t v) const {
    return static_cast<size_t>(v) < colours_.size() ? colours_[static_cast<size_t>(v)] : 0;
  }

  // v's neighbours that are regions, read whole.
  std::vector<int32_t> around(int32_t v) {
    std::vector<int32_t> list = neighbours_(v);
    std::erase_if(list, [&](int32_t x) { return x == v || colour(x) < 1 || colour(x) > kShades; });
    return list;
  }

  // Gives v a colour none of its neighbours holds: one free around it, else the one a swap of
  // two colours along a chain of neighbours frees. False when neither can.
  bool part(int32_t v) {
    const std::vector<int32_t> near = around(v);
    std::array<bool, kShades + 1> held{};
    for (int32_t x : near) held[static_cast<size_t>(colour(x))] = true;
    const int16_t own = colour(v);
    if (own >= 1 && own <= kShades && !held[static_cast<size_t>(own)]) return true;
    for (int16_t c = 1; c <= kShades; ++c)
      if (!held[static_cast<size_t>(c)]) {
        set(v, c);
        return true;
      }
    // Colours a and b swapped over the chains of a-regions and b-regions reached from v's
    // a-neighbours: v's neighbours then hold no a, unless a chain reaches one of its
    // b-neighbours. The smallest set of regions to change wins.
    std::vector<int32_t> best;
    int16_t bestA = 0, bestB = 0;
    bool found = false;
    for (int16_t a = 1; a <= kShades; ++a)
      for (int16_t b = 1; b <= kShades; ++b) {
        if (a == b) continue;
        std::vector<int32_t> chain;
        if (!chainFrees(v, near, a, b, found ? best.size() : SIZE_MAX, chain)) continue;
        best = std::move(chain);
        bestA = a;
        bestB = b;
        found = true;
      }
    if (!found) return false;
    const int16_t a = bestA, b = bestB;
    for (int32_t x : best) set(x, colour(x) == a ? b : a);
    set(v, a);
    return true;
  }

 private:
  void set(int32_t v, int16_t c) {
    colours_[static_cast<size_t>(v)] = c;
    if (std::find(changed.begin(), changed.end(), v) == changed.end()) changed.push_back(v);
  }

  // The regions of colours a and b linked to v's a-neighbours, v left out: in `chain` when no
  // b-neighbour of v is among them and they are fewer than `limit`.
  bool chainFrees(int32_t v, const std::vector<int32_t>& near, int16_t a, int16_t b, size_t limit,
                  std::vector<int32_t>& chain) {
    std::vector<int32_t> stop;
    for (int32_t x : near)
      if (colour(x) == a) chain.push_back(x);
      else if (colour(x) == b) stop.push_back(x);
    if (chain.empty() || chain.size() >= limit) return false;
    std::sort(stop.begin(), stop.end());
    std::vector<int32_t> seen(chain);
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    chain = seen;
    for (size_t k = 0; k < chain.size(); ++k) {
      for (int32_t z : around(chain[k])) {
        if (z == v || (colour(z) != a && colour(z) != b)) continue;
        const auto at = std::lower_bound(seen.begin(), seen.end(), z);
        if (at != seen.end() && *at == z) continue;
        if (std::binary_search(stop.begin(), stop.end(), z)) return false;
        seen.insert(at, z);
        chain.push_back(z);
        if (chain.size() >= limit) return false;
      }
    }
    return true;
  }

  std::vector<int16_t>& colours_;
  const std::function<std::vector<int32_t>(int32_t)>& neighbours_;
};

}  // namespace

std::vector<int32_t> PartColours(std::vector<int16_t>& colours,
                                 const std::function<std::vector<int32_t>(int32_t)>& neighbours,
                                 const std::vector<ShadeClash>& pairs,
                                 std::vector<ShadeClash>& clashes) {
  Parting parting(colours, neighbours);
  std::vector<int32_t> tried;  // regions whose whole neighbourhood was looked at
  for (const ShadeClash& pair : pairs) {
    if (parting.colour(pair.first) != parting.colour(pair.second)) continue;
    // The later region first: the earlier one is where the colouring began.
    bool parted = false;
    for (int32_t v : {pair.second, pair.first}) {
      tried.push_back(v);
      if (parting.colour(pair.first) != parting.colour(pair.second)) break;
      parted = parting.part(v);
      if (parted) break;
    }
  }
  // The pairs left alike: of those known, and around each region looked at.
  clashes.clear();
  const auto note = [&](int32_t a, int32_t b) {
    if (a > b) std::swap(a, b);
    if (parting.colour(a) < 1 || parting.colour(a) != parting.colour(b)) return;
    for (const ShadeClash& c : clashes)
      if (c.first == a && c.second == b) return;
    clashes.push_back({a, b});
  };
  for (const ShadeClash& pair : pairs) note(pair.first, pair.second);
  for (int32_t v : tried)
    for (int32_t x : parting.around(v)) note(v, x);
  std::sort(clashes.begin(), clashes.end(), [](const ShadeClash& l, const ShadeClash& r) {
    return l.first != r.first ? l.first < r.first : l.second < r.second;
  });
  std::vector<int32_t> changed = parting.changed;
  std::sort(changed.begin(), changed.end());
  return changed;
}

std::vector<int32_t> PartNeighbourColours(std::vector<ShadeClash>& clashes) {
  auto& s = shading;
  const std::string& pridCol = s.gShadePridColumn;
  const auto rows = static_cast<int32_t>(s.gRowNeighbours.size()) - 1;
  // The pairs of neighbours known so far that share a colour.
  std::vector<ShadeClash> pairs;
  for (int32_t a = 1; a <= rows; ++a) {
    const int16_t c = s.gRowColour[static_cast<size_t>(a)];
    if (c < 1) continue;
    for (int32_t b : s.gRowNeighbours[static_cast<size_t>(a)])
      if (b > a && s.gRowColour[static_cast<size_t>(b)] == c) pairs.push_back({a, b});
  }
  if (pairs.empty()) {
    clashes.clear();
    return {};
  }
  // A region's whole list, read from MapInfo as the colouring pass reads R's set.
  const auto neighbours = [&](int32_t v) -> std::vector<int32_t> {
    const auto k = static_cast<size_t>(v);
    if (v < 1 || v > rows) return {};
    if (!s.gRowNeighboursWhole[k]) {
      mapInfo().Do("Fetch rec " + platform::mbSigned(int64_t{v}) + " from vqpolys");
      mapInfo().Do("robj = aobj");
      selectMembers();
      const int64_t found =
          evalWhole("TableInfo(interset," + platform::mbSigned(kTableInfoRows) + ")");
      makeMemberObjects(1);
      mapInfo().Do("Fetch first from interset");
      for (int64_t row = 1; row <= found && !eot("interset"); ++row) {
        const auto other = static_cast<int32_t>(evalWhole("interset." + pridCol));
        bool touches = true;
        if (other != v && (wrapped(other) || wrapped(v))) {
          mapInfo().Do(memberObject(1) + " = interset.obj");
          touches = wrappedPairTouches(other, v, memberObject(1), "robj");
        }
        if (touches) NoteNeighbours(v, other);
        mapInfo().Do("Fetch next from interset");
      }
      s.gRowNeighboursWhole[k] = 1;
    }
    return s.gRowNeighbours[k];
  };
  return PartColours(s.gRowColour, neighbours, pairs, clashes);
}

}  // namespace tessaly
