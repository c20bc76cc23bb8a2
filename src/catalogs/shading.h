// The shading of region tables beside `fourcolour` (catalogs/services.h): the MapBasic
// variables its run makes and removes, and the colour choice for one region over the neighbour graph held in the run's
// module state (`shading`). Lists count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaly {

// The module state of a shading run.
struct ShadingState {
  // The shaded copy's MapInfo table name and its file ("<source>_shaded.tab").
  std::string gShadeTable = "Shaded_Boundaries";
  std::string gShadedPath;
  // The run's working columns of the copy: "prid" and "colour" unless the table has them.
  std::string gShadePridColumn = "prid";
  std::string gShadeColourColumn = "colour";
  // The neighbour graph of the region being coloured. Lists count from 1 (entry 0 unused) and
  // are sized for each region: its members, its neighbours and its ring.
  struct Adjacency {
    int32_t count = 0;           // flags set
    std::vector<uint8_t> flags;  // one per member (gMemberAdj) or ring row (gRingAdj)
  };
  int32_t gMemberCount = 0;
  int16_t gUsedColours = 0;
  int16_t gFreeColour = 0;
  int32_t gRingCount = 0;
  std::array<int16_t, 5> gColourUse{};  // 1 to 4
  std::vector<int32_t> gMemberPrid;
  std::vector<int16_t> gMemberColour;
  std::vector<int32_t> gMemberIndex;
  std::vector<int32_t> gNeighbourList;
  std::vector<int32_t> gAdjList;
  std::vector<Adjacency> gMemberAdj;
  std::vector<int16_t> gRingColour;
  std::vector<int32_t> gRingPrid;
  std::vector<Adjacency> gRingAdj;
  // What the run knows of the table's rows by prid (entry 0 unused), sized by BeginShadeGraph:
  // whether the row holds a region, whether that region is one ring spanning more than half the
  // globe in a longitude/latitude table (a ring crossing 180 degrees: its outline drawn the long
  // way round meets regions it never touches), the colour it carries now, and the regions it shares a
  // boundary with as found so far, whole when read from a selection of its own neighbours.
  std::vector<uint8_t> gRowIsRegion;
  std::vector<uint8_t> gRowWrapped;
  std::vector<int16_t> gRowColour;
  std::vector<std::vector<int32_t>> gRowNeighbours;
  std::vector<uint8_t> gRowNeighboursWhole;
  // The node counts IntersectNodes gave for pairs of rows (objects keep their outlines through
  // the run: only brushes and pens change), 2 standing for two or more, by the pair's prids
  // (smaller first, in the upper half of the key); with mode 7, and mode 6 for the pairs a ring
  // crossing 180 degrees is one of. Each pair is asked of MapInfo once a run.
  std::unordered_map<uint64_t, int16_t> gPairNodes7, gPairNodes6;
  // The object variables lobj11, lobj12 ... the run has made in MapInfo ("lobj1" and n).
  int32_t gMemberObjectsMade = 0;
  // The run's other MapBasic variables made so far, in the order they were made.
  std::vector<std::string> gShadeVariables;
};
inline ShadingState shading;


// --- The run's MapBasic variables ---
// Makes the aliases, the object, integer and brush variables, lobj11 to lobj1100 and the five
// shades with their pen, and gives the shades their values.
void DimShadeVariables();
// Removes every variable DimShadeVariables and the colour choice made (lobj1<n> past 100 too).
void UndimShadeVariables();

// --- Colour choice (neighbour graph) ---
// Empties the member, neighbour and ring lists and the counters.
void ClearShadeArrays();
// Chooses colours for the region whose prid is given (held in robj) and for the neighbours the
// rules reach: gMemberCount members with gMemberPrid and gMemberColour on return. A failing
// statement raises platform::Error.
void ColourFromNeighbours(int32_t& prid);
// gUsedColours and gFreeColour from gColourUse.
void CountUsedColours();
// The member graph (gMemberAdj) and the ring around the members (gRing...). Its failures are
// logged; what was built before stays.
void getadjmap();
// One level of neighbours: list(1..n) member indices, out the work list it fills, mode 1 at the
// first level and 2 in its recursion.
void ResolveNeighbourColours(const std::vector<int32_t>& list, int32_t n, std::vector<int32_t>& out,
                             int16_t mode);
// The choice over a graph already read: the members' colours counted, the fourth colour for
// the region when three are in use, the neighbours resolved, and the region's own colour.
// self: the region's member index, 0 when it is not among the members.
void ColourFromGraph(int32_t self);

// --- The neighbour graph of the whole table, and the colours made sound over it ---
// Sizes the row lists for rows 1 to n, none a region yet.
void BeginShadeGraph(int32_t n);
// Notes that a and b share a boundary (both regions).
void NoteNeighbours(int32_t a, int32_t b);
// Whether the pair (a region crossing 180 degrees among them) shares more than one node where the
// two outlines really meet: IntersectNodes without the points where outlines cross, which such a
// ring's long way round makes with regions far from it. `a` and `b` are MapBasic object
// expressions.
bool WrappedPairTouches(const std::string& a, const std::string& b);
// A pair of neighbours left with one colour (prids, first < second).
struct ShadeClash {
  int32_t first = 0, second = 0;
};
// After the fifth colour's fill-in: every pair of neighbours sharing a colour is parted, the
// region recoloured among the five, by a swap of two colours along a chain of neighbours where no
// colour is free around it (the smallest such chain), no other region changed. Neighbour lists
// the graph lacks are read from MapInfo (the object of each row in robj, its neighbours in
// interset). Answers the rows whose colour changed, in order; `clashes` the pairs left sharing
// one, where no five colours can part them.
std::vector<int32_t> PartNeighbourColours(std::vector<ShadeClash>& clashes);
// The recolouring over a graph already whole: `neighbours(v)` gives v's list, read when first
// asked. Colours by prid (0: no region); answers the rows changed and fills `clashes`.
// `pairs`: the neighbours known to share a colour.
std::vector<int32_t> PartColours(std::vector<int16_t>& colours,
                                 const std::function<std::vector<int32_t>(int32_t)>& neighbours,
                                 const std::vector<ShadeClash>& pairs,
                                 std::vector<ShadeClash>& clashes);

}  // namespace tessaly
