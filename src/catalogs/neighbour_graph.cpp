// The colour choice of the shading run for one region R: its members (the rows sharing more
// than one node with R, R among them) read from MapInfo into interset, the graph among them,
// the ring of rows touching any member (intersetx), and colours 1 to 4 for R and for the
// neighbours the rules reach. Every list is sized for the region at hand: there is no limit on
// members or ring rows, and lobj1<n> variables are made as a set needs more of them.
#include <algorithm>
#include <array>
#include <climits>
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
  std::string interset = "interset", none;
  if (findtable(interset, none)) mapInfo().Do("Close Table interset");
  mapInfo().Do(
      "Select * from vqpolys where "
      "Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), 20))) > 1 "
      "into interset noselect");

  s.gUsedColours = 0;
  s.gFreeColour = 0;
  s.gColourUse.fill(0);
  const int64_t rows = evalWhole("TableInfo(interset," + platform::mbSigned(kTableInfoRows) + ")");
  s.gMemberCount = static_cast<int32_t>(std::clamp<int64_t>(rows, 0, INT32_MAX));
  sizeMembers(s.gMemberCount);
  if (s.gMemberCount < 1) return;
  makeMemberObjects(s.gMemberCount);

  int32_t self = 0;
  mapInfo().Do("Fetch first from interset");
  for (int32_t i = 1; i <= s.gMemberCount && !eot("interset"); ++i) {
    const auto k = static_cast<size_t>(i);
    const auto memberPrid = static_cast<int32_t>(evalWhole("interset." + pridCol));
    if (memberPrid != prid)
      s.gNeighbourList.push_back(i);
    else
      self = i;
    s.gMemberPrid[k] = memberPrid;
    s.gMemberIndex[k] = i;
    mapInfo().Do(memberObject(i) + " = interset.obj");
    s.gMemberColour[k] = static_cast<int16_t>(evalWhole("interset." + s.gShadeColourColumn));
    mapInfo().Do("Fetch next from interset");
  }
  getadjmap();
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
          working = i;
          auto& rec = s.gMemberAdj[static_cast<size_t>(i)];
          rec.count = 0;
          rec.flags.assign(members, 0);
          for (int32_t j = 1; j <= s.gMemberCount; ++j) {
            if (j == i) continue;
            const int64_t nodes = evalWhole("ObjectInfo(IntersectNodes(" + memberObject(i) + ", " +
                                            memberObject(j) + ", 7), 20)");
            if (nodes <= 1) continue;
            rec.flags[static_cast<size_t>(j)] = 1;
            ++rec.count;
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
              const int64_t nodes = evalWhole("ObjectInfo(IntersectNodes(intersetx.obj, " +
                                              memberObject(j) + ", 7), 20)");
              if (nodes <= 0) continue;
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

}  // namespace tessaly
