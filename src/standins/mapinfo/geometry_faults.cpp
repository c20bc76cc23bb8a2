// The handler of GDAL's and GEOS's messages, and the geographic tests that survive invalid
// geometry.
#include "standins/mapinfo/geometry_faults.h"

#include <cpl_error.h>
#include <ogr_geometry.h>

#include <mutex>
#include <unordered_set>
#include <utility>

#include "standins/mapinfo/objects_cache.h"
#include "standins/mapinfo/tables_object.h"

namespace standins::mapinfo {

namespace {

std::mutex sinkMutex;
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}

// Per thread: the failures reported, and whether a geographic test is running (its messages
// are its own to answer for).
thread_local uint64_t failures = 0;
thread_local int claimed = 0;

void CPL_STDCALL takeMessage(CPLErr type, CPLErrorNum, const char* text) {
  if (type == CE_Debug || type == CE_None) return;
  if (type >= CE_Failure) ++failures;
  if (claimed > 0) return;
  const std::string line =
      std::string(type >= CE_Failure ? "GDAL error: " : "GDAL warning: ") + (text ? text : "");
  std::lock_guard lock(sinkMutex);
  if (sink()) sink()(line);
}

// While a test runs its messages are counted, not logged.
struct Claim {
  Claim() { ++claimed; }
  ~Claim() { --claimed; }
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;
};

// The objects of the statement under way that GEOS failed on, and their repaired copies.
struct Tally {
  std::string table;       // of the scan under way
  std::string faultTable;  // of the scan of the first object tallied
  std::unordered_set<const GeometryObject*> repaired;
  std::unordered_set<const GeometryObject*> skipped;
};
thread_local Tally tally;

// The object's geometry as GEOS can work on it: itself when valid, else its repaired copy
// (nullptr when none could be made), both kept with the object. `invalid` tells which.
const OGRGeometry* workable(const GeometryObject& o, bool& invalid) {
  GeometryCache& cache = o.cache();
  invalid = !cache.valid(o.geometry());
  return invalid ? cache.repaired(o.geometry()) : &o.geometry();
}

// The same as GEOS holds them.
const GEOSGeometry* workableGeos(const GeometryObject& o, bool& invalid) {
  GeometryCache& cache = o.cache();
  invalid = !cache.valid(o.geometry());
  return invalid ? cache.repairedGeos(o.geometry()) : cache.geos(o.geometry());
}

// A test GEOS failed on the objects themselves, once more on what it can work on, tallied:
// objects that took a repair, and those no repair helped.
template <class Geometry, class Workable, class Test>
bool retryRepaired(const GeometryObject& a, const GeometryObject& b, Workable workable, Test test) {
  bool aInvalid = false, bInvalid = false;
  const Geometry* ga = workable(a, aInvalid);
  const Geometry* gb = workable(b, bInvalid);
  // Neither is invalid by GEOS's own check: the objects GEOS failed on are both skipped.
  const bool neither = !aInvalid && !bInvalid;
  if (tally.faultTable.empty()) tally.faultTable = tally.table;
  const auto skip = [&] {
    if (aInvalid || neither) tally.skipped.insert(&a);
    if (bInvalid || neither) tally.skipped.insert(&b);
    return false;
  };
  if (neither || !ga || !gb) return skip();
  bool answer = false;
  if (!test(*ga, *gb, answer)) return skip();
  if (aInvalid) tally.repaired.insert(&a);
  if (bInvalid) tally.repaired.insert(&b);
  return answer;
}

}  // namespace

void installGdalMessages() {
  static std::once_flag once;
  std::call_once(once, [] { CPLSetErrorHandler(takeMessage); });
}

void setGdalMessageSink(std::function<void(const std::string&)> s) {
  std::lock_guard lock(sinkMutex);
  sink() = std::move(s);
}

uint64_t gdalFailures() noexcept {
  return failures;
}

bool tolerantTest(const GeometryObject& a, const GeometryObject& b,
                  const std::function<bool(const OGRGeometry&, const OGRGeometry&)>& test) {
  installGdalMessages();
  Claim claim;
  const uint64_t before = failures;
  const bool answer = test(a.geometry(), b.geometry());
  if (failures == before) return answer;

  // GEOS gave up on one of them: once more on repaired copies.
  return retryRepaired<OGRGeometry>(
      a, b, workable, [&](const OGRGeometry& x, const OGRGeometry& y, bool& out) {
        const uint64_t retried = failures;
        out = test(x, y);
        return failures == retried;
      });
}

bool tolerantGeosTest(const GeometryObject& a, const GeometryObject& b, const GeosTest& test) {
  installGdalMessages();
  Claim claim;  // OGR's repairs report through GDAL
  GEOSContextHandle_t ctx = geosContext();
  const GEOSGeometry* ga = a.cache().geos(a.geometry());
  const GEOSGeometry* gb = b.cache().geos(b.geometry());
  const char answer = ga && gb ? test(ctx, *ga, *gb) : 2;
  if (answer != 2) return answer == 1;
  // GEOS gave up on one of them: once more on repaired copies.
  return repairedGeosTest(a, b, test);
}

bool repairedGeosTest(const GeometryObject& a, const GeometryObject& b, const GeosTest& test) {
  installGdalMessages();
  Claim claim;
  GEOSContextHandle_t ctx = geosContext();
  return retryRepaired<GEOSGeometry>(
      a, b, workableGeos, [&](const GEOSGeometry& x, const GEOSGeometry& y, bool& out) {
        const char retried = test(ctx, x, y);
        out = retried == 1;
        return retried != 2;
      });
}

GeosAttempt::GeosAttempt() : before_(failures) {
  installGdalMessages();
  ++claimed;
}

GeosAttempt::~GeosAttempt() { --claimed; }

bool GeosAttempt::failed() const noexcept { return failures != before_; }

TallyTable::TallyTable(std::string name) : outer_(std::exchange(tally.table, std::move(name))) {}

TallyTable::~TallyTable() {
  tally.table = std::move(outer_);
}

GeometryTally takeGeometryTally() {
  // Taken at the end of every call: most statements repair nothing.
  if (tally.faultTable.empty() && tally.repaired.empty() && tally.skipped.empty()) return {};
  GeometryTally out;
  out.table = std::move(tally.faultTable);
  tally.faultTable.clear();
  for (const GeometryObject* o : tally.repaired)
    if (!tally.skipped.contains(o)) ++out.repaired;
  out.skipped = static_cast<int64_t>(tally.skipped.size());
  // Repairs name objects by address: a statement's copies are not the next one's.
  tally.repaired.clear();
  tally.skipped.clear();
  return out;
}

std::string tallyLine(const GeometryTally& t, std::string_view statement) {
  const auto count = [](int64_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what);
  };
  std::string line = t.table.empty() ? std::string("Objects") : "Table " + t.table;
  line += ": " + count(t.repaired, t.repaired == 1 ? "object" : "objects") + " repaired, " +
          count(t.skipped, "skipped") + " (invalid geometry) in: " + std::string(statement);
  return line;
}

}  // namespace standins::mapinfo
