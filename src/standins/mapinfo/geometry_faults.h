// GDAL's and GEOS's messages, and the geographic tests of objects GEOS cannot work on. One
// handler takes every message the two libraries report, so that none reaches standard error:
// a message a geographic test causes is that test's to answer for, any other goes to the
// session's log. A test that GEOS fails on (an invalid polygon: a bow-tie ring, a hole
// crossing its shell) is tried again on repaired copies of the two geometries; when that
// fails as well the objects do not meet, as MapInfo answers. Each statement's repaired and
// skipped objects are counted for one line in the session's log.
#pragma once

#include <geos_c.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class OGRGeometry;

namespace standins::mapinfo {

class GeometryObject;

// Installs the handler (once a process). Messages no test claims go to the sink, a line each
// as "GDAL: <text>"; without a sink they are dropped.
void installGdalMessages();
void setGdalMessageSink(std::function<void(const std::string&)> sink);

// The failures GDAL and GEOS reported on this thread since the handler was installed.
uint64_t gdalFailures() noexcept;

// Runs a test of two geometries that GEOS answers; when GEOS fails on them, again on repaired
// copies of both (OGR's MakeValid, kept with the object); when that fails too, false. Objects
// that took a repair or that no repair helped are tallied for the statement under way.
bool tolerantTest(const GeometryObject& a, const GeometryObject& b,
                  const std::function<bool(const OGRGeometry&, const OGRGeometry&)>& test);
// The same on the GEOS geometries the objects keep (objects_cache.h), with no conversion for
// each test: the test answers 1 or 0, and 2 when GEOS failed.
using GeosTest = std::function<char(GEOSContextHandle_t, const GEOSGeometry&, const GEOSGeometry&)>;
bool tolerantGeosTest(const GeometryObject& a, const GeometryObject& b, const GeosTest& test);
// A test GEOS is known to fail on the objects as they stand: straight to what it can work on
// (repaired copies where invalid), tallied as tolerantGeosTest tallies it.
bool repairedGeosTest(const GeometryObject& a, const GeometryObject& b, const GeosTest& test);

// A stretch of GEOS work whose messages are its own to answer for (not logged): failed() tells
// whether GEOS gave up on anything since it began.
class GeosAttempt {
 public:
  GeosAttempt();
  ~GeosAttempt();
  GeosAttempt(const GeosAttempt&) = delete;
  GeosAttempt& operator=(const GeosAttempt&) = delete;
  bool failed() const noexcept;

 private:
  uint64_t before_;
};

// The table whose rows the tests of a Select look at, while it scans them (nested scans
// restore the outer table's name).
class TallyTable {
 public:
  explicit TallyTable(std::string name);
  ~TallyTable();
  TallyTable(const TallyTable&) = delete;
  TallyTable& operator=(const TallyTable&) = delete;

 private:
  std::string outer_;
};

// The objects repaired and skipped since the last take, and the table they belonged to
// ("" when no scan named one).
struct GeometryTally {
  std::string table;
  int64_t repaired = 0;
  int64_t skipped = 0;
  bool empty() const noexcept { return repaired == 0 && skipped == 0; }
};
GeometryTally takeGeometryTally();

// The log line of one statement's tally: "Table Parcels: 2 objects repaired, 1 skipped
// (invalid geometry) in: <statement>".
std::string tallyLine(const GeometryTally& tally, std::string_view statement);

}  // namespace standins::mapinfo
