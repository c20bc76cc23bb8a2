// Cost of one Eval or Do of the simulated MapInfo's interpreter: the program sends one per
// value it reads or writes, hundreds of thousands in bulk work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/controls/event_loop.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/sql.h"
#include "standins/mapinfo/tables.h"

namespace {

using standins::mapinfo::Interpreter;

// One interpreter serves every iteration and the text never changes, so unlike BM_EvalUncached the
// same expression is evaluated over and over.
void BM_EvalArithmetic(benchmark::State& state) {
  Interpreter in;
  for (auto _ : state) benchmark::DoNotOptimize(in.eval("(12.5 + 3) * 2 - 7 \\ 2 ^ 2"));
}
BENCHMARK(BM_EvalArithmetic);

void BM_EvalStringFunctions(benchmark::State& state) {
  Interpreter in;
  for (auto _ : state)
    benchmark::DoNotOptimize(in.eval("Left$(UCase$(\"States\"), 3) + Str$( 4101) + Chr$(65)"));
}
BENCHMARK(BM_EvalStringFunctions);

void BM_EvalFormat(benchmark::State& state) {
  Interpreter in;
  for (auto _ : state) benchmark::DoNotOptimize(in.eval("format$(151.2345678,\"###.######\")"));
}
BENCHMARK(BM_EvalFormat);

void BM_EvalVariable(benchmark::State& state) {
  Interpreter in;
  // Declaration and assignment go in one string: several statements separated only by spaces are
  // sent in a single doStatements call.
  in.doStatements("Dim gsvqRESULT as String gsvqRESULT = \"States\"");
  for (auto _ : state) benchmark::DoNotOptimize(in.eval("gsvqRESULT"));
}
BENCHMARK(BM_EvalVariable);

void BM_EvalStyleComparison(benchmark::State& state) {
  Interpreter in;
  in.doStatements("Dim ibrush As Brush ibrush = MakeBrush(2, 16777215, -1)");
  // Both sides are Str$ of a brush, so each iteration makes one brush, reads one variable and
  // compares two strings.
  for (auto _ : state)
    benchmark::DoNotOptimize(in.eval("Str$(MakeBrush(2, 16777215, -1))  = str$(ibrush)"));
}
BENCHMARK(BM_EvalStyleComparison);

void BM_DoAssignment(benchmark::State& state) {
  Interpreter in;
  // Declared once before the loop, so iterations time only the assignment.
  in.doStatements("Dim givqLAYERNUM as Integer");
  for (auto _ : state) in.doStatements("givqLAYERNUM =  2");
}
BENCHMARK(BM_DoAssignment);

void BM_DoDimUnDim(benchmark::State& state) {
  Interpreter in;
  // Each iteration undims the three variables it dims, so every iteration starts with the same set
  // of variables.
  for (auto _ : state)
    in.doStatements(
        "Dim vq_i_traversal As Integer, vq_s_keyname as string, vq_s_keyvalue As String "
        "UnDim vq_i_traversal UnDim  vq_s_keyname UnDim vq_s_keyvalue");
}
BENCHMARK(BM_DoDimUnDim);

// Every text new, as when the program steps through rows: parse without the cache's help.
void BM_EvalUncached(benchmark::State& state) {
  Interpreter in;
  int n = 0;
  for (auto _ : state) {
    // n++ % 100000 gives 100000 distinct texts before one repeats (n = 100000 makes the same text
    // as n = 0); building the string is inside the timed loop too.
    const std::string text = "Str$(" + std::to_string(n++ % 100000) + " * 2 + 1) + \"x\"";
    benchmark::DoNotOptimize(in.eval(text));
  }
}
BENCHMARK(BM_EvalUncached);

void BM_DoAssignmentUncached(benchmark::State& state) {
  Interpreter in;
  in.doStatements("Dim givqMAPID as Integer");
  int n = 0;
  // Same scheme as above: the assigned number changes each call, up to 99999 before wrapping to 0.
  for (auto _ : state) in.doStatements("givqMAPID = " + std::to_string(n++ % 100000));
}
BENCHMARK(BM_DoAssignmentUncached);

// Through the automation object, as the program calls: each call also makes its transcript
// entry, of which a long run keeps the last ones only.
constexpr size_t kTranscriptWindow = 1000;

void BM_AppEvalSystemInfo(benchmark::State& state) {
  // Calls go through the application object, so the time includes its transcript entry on top of
  // the evaluation.
  standins::mapinfo::Session session;
  session.transcript().keepLast(kTranscriptWindow);
  auto app = session.application();
  for (auto _ : state) benchmark::DoNotOptimize(app->Eval("systeminfo( 9)"));
}
BENCHMARK(BM_AppEvalSystemInfo);

void BM_AppDoEventProcessing(benchmark::State& state) {
  standins::mapinfo::Session session;
  session.transcript().keepLast(kTranscriptWindow);
  auto app = session.application();
  // The same statement each time, through Do instead of Eval.
  for (auto _ : state) app->Do("Set event processing on");
}
BENCHMARK(BM_AppDoEventProcessing);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tables: the program steps through rows with Fetch, reads columns and counts with TableInfo,
// and writes shading colours row by row.

namespace tables_bench {

using standins::mapinfo::Interpreter;
using standins::mapinfo::Tables;

// A session with a table vqpolys of 1000 rows (prid, colour) in a folder of its own.
struct TableSession {
  // Builds a fresh folder, registers the table statements on the interpreter against tables, and
  // fills vqpolys before any benchmark runs, so setup stays outside the timed loops.
  TableSession() {
    // mkdtemp rewrites the local array in place; its result is copied into folder before the array
    // goes out of scope.
    char pattern[] = "/tmp/tessaly-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    standins::mapinfo::registerTableStatements(in, tables);
    tables.setCurrentFolder(folder);
    in.doStatements("Create Table vqpolys (prid Integer, colour SmallInt, Name Char(20))");
    // The 1000 inserts give prid values 1 to 1000; colour is left out of every insert.
    for (int k = 1; k <= 1000; ++k)
      in.doStatements("Insert Into vqpolys (prid, Name) Values (" + std::to_string(k) +
                      ", \"poly\")");
    // lrid = 13 is what BM_FetchRecExpression and BM_UpdateWhereRowidVariable read: lrid+1 names
    // row 14, the same row BM_FetchRec fetches literally.
    in.doStatements("Dim lrid As Integer lrid = 13");
  }
  // Removes the folder with whatever was written into it.
  ~TableSession() { std::filesystem::remove_all(folder); }

  std::string folder;
  // tables is declared before the interpreter, so it is built first and destroyed last.
  Tables tables;
  Interpreter in;
};

void BM_FetchRec(benchmark::State& state) {
  TableSession s;
  // The literal row number here, against lrid+1 below, isolates the cost of evaluating the row
  // expression.
  for (auto _ : state) s.in.doStatements("Fetch rec  14 from vqpolys");
}
BENCHMARK(BM_FetchRec);

void BM_FetchRecExpression(benchmark::State& state) {
  TableSession s;
  for (auto _ : state) s.in.doStatements("Fetch rec lrid+1 from vqpolys");
}
BENCHMARK(BM_FetchRecExpression);

void BM_FetchNextAndRead(benchmark::State& state) {
  TableSession s;
  s.in.doStatements("Fetch first from vqpolys");
  // Fetch first is done before the loop and again whenever Eot returns "T", so the cursor wraps
  // over the 1000 rows however many iterations run.
  for (auto _ : state) {
    s.in.doStatements("Fetch next from vqpolys");
    if (s.in.eval("Eot(vqpolys)") == "T") s.in.doStatements("Fetch first from vqpolys");
    benchmark::DoNotOptimize(s.in.eval("vqpolys.prid"));
  }
}
BENCHMARK(BM_FetchNextAndRead);

void BM_TableInfo(benchmark::State& state) {
  TableSession s;
  // The table is looked up by name here and by number below.
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("TableInfo(vqpolys, 8)"));
}
BENCHMARK(BM_TableInfo);

void BM_TableInfoByNumber(benchmark::State& state) {
  TableSession s;
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("tableinfo(1, 1)"));
}
BENCHMARK(BM_TableInfoByNumber);

void BM_ColumnRead(benchmark::State& state) {
  TableSession s;
  // Fetched once before the loop so the column read has a current row.
  s.in.doStatements("Fetch rec  14 from vqpolys");
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("vqpolys.Name"));
}
BENCHMARK(BM_ColumnRead);

void BM_UpdateWhereRowid(benchmark::State& state) {
  TableSession s;
  for (auto _ : state) s.in.doStatements("update vqpolys set colour= 3 where rowid= 12");
}
BENCHMARK(BM_UpdateWhereRowid);

void BM_UpdateWhereRowidVariable(benchmark::State& state) {
  TableSession s;
  // Two columns set and the row found through the variable lrid (13), against the single literal
  // assignment above.
  for (auto _ : state)
    s.in.doStatements("update vqpolys set colour=5, prid=rowid where rowid=lrid");
}
BENCHMARK(BM_UpdateWhereRowidVariable);

}  // namespace tables_bench

// ---------------------------------------------------------------------------------------------
// Queries and objects: the layout and shading code selects single rows by row id, reads their
// objects' info and geography, and finds neighbouring regions with Intersects and
// IntersectNodes over the whole boundary table.

namespace query_bench {

using standins::mapinfo::BaseTable;
using standins::mapinfo::Interpreter;
using standins::mapinfo::ObjectServices;
using standins::mapinfo::QueryEngine;
using standins::mapinfo::Tables;

// A session with the query and object parts and a table grid of side * side unit squares
// (prid, colour), neighbours sharing their edges.
struct QuerySession {
  // engine is initialized from tables, which works because tables is declared before engine and so
  // is already constructed.
  explicit QuerySession(int side) : engine(tables) {
    char pattern[] = "/tmp/tessaly-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    standins::mapinfo::registerTableStatements(in, tables);
    standins::mapinfo::registerSqlStatements(in, engine);
    standins::mapinfo::registerObjectStatements(in, objects);
    standins::mapinfo::registerObjectFunctions(in, objects);
    tables.setCurrentFolder(folder);
    in.doStatements("Create Table grid (prid Integer, colour SmallInt)");
    // static_cast does not check that the table is a BaseTable; loadRow below needs that type.
    auto* grid = static_cast<BaseTable*>(tables.find("grid"));
    const standins::mapinfo::Pen pen;
    const standins::mapinfo::Brush brush;
    for (int k = 0; k < side * side; ++k) {
      // k walks the grid row by row: with side 32, k = 33 gives x = 1, y = 1 and the square (1,
      // 1)-(2, 2).
      const double x = k % side, y = k / side;
      auto square = standins::mapinfo::makeBoxObject(standins::mapinfo::ObjectKind::Rectangle,
                                                     {x, y, x + 1, y + 1}, pen, brush);
      // A region of the same outline, as a boundary table holds it.
      const auto& box = static_cast<const standins::mapinfo::GeometryObject&>(*square);
      // The region clones the rectangle's geometry and reuses its style, so each row holds a
      // region outlined exactly like the square.
      auto region = std::make_shared<standins::mapinfo::GeometryObject>(
          standins::mapinfo::ObjectKind::Region, OGRGeometryUniquePtr(box.geometry().clone()),
          box.style());
      // prid is k + 1 and colour 0, so prid runs from 1 to side * side.
      grid->loadRow(BaseTable::Row{
          {standins::mapinfo::Value(k + 1), standins::mapinfo::Value(int16_t{0})}, region, false});
    }
    in.doStatements("Dim robj As Object, lobj11 As Object, lobj13 As Object");
    // robj and lobj11 get row 2's object and lobj13 row 3's; the benchmarks that never fetch again
    // work with these.
    in.doStatements("Fetch rec 2 from grid robj = grid.obj lobj11 = grid.obj");
    in.doStatements("Fetch rec 3 from grid lobj13 = grid.obj");
  }
  ~QuerySession() { std::filesystem::remove_all(folder); }

  std::string folder;
  Tables tables;
  QueryEngine engine;
  ObjectServices objects;
  Interpreter in;
};

void BM_SelectWhereRowid(benchmark::State& state) {
  // 32 * 32 = 1024 regions.
  QuerySession s(32);
  for (auto _ : state)
    s.in.doStatements("Select * from grid where rowid =  5 into ~vqtemp noselect");
}
BENCHMARK(BM_SelectWhereRowid);

void BM_SelectWhereRowidSelecting(benchmark::State& state) {
  QuerySession s(32);
  // The same select without noselect, so the difference from the benchmark above is the cost of
  // making the selection.
  for (auto _ : state) s.in.doStatements("Select * from grid where rowid =  17  into ~vqtemp");
}
BENCHMARK(BM_SelectWhereRowidSelecting);

// Select ... where obj intersects over 20 000 regions (a neighbour search of one region).
void BM_SelectIntersects20000(benchmark::State& state) {
  // 142 * 142 = 20164 regions; robj is moved to row 10000 before the loop.
  QuerySession s(142);
  s.in.doStatements("Fetch rec 10000 from grid robj = grid.obj");
  for (auto _ : state)
    s.in.doStatements("Select * from grid where obj intersects robj into interset noselect");
  // Read once after the loop, from the result of the last iteration.
  state.counters["rows"] = static_cast<double>(s.tables.find("interset")->rowCount());
}
BENCHMARK(BM_SelectIntersects20000)->Unit(benchmark::kMillisecond);

// Every region of 20 000 against a set of 400: Intersects Any through the index.
void BM_SelectIntersectsAny20000(benchmark::State& state) {
  QuerySession s(142);
  // prid <= 400 puts the first 400 prid values into interset before the loop.
  s.in.doStatements("Select * from grid where prid <= 400 into interset noselect");
  for (auto _ : state)
    s.in.doStatements(
        "Select * from grid where obj intersects any (select obj from interset)  order by prid "
        "into intersetx noselect");
  state.counters["rows"] = static_cast<double>(s.tables.find("intersetx")->rowCount());
}
BENCHMARK(BM_SelectIntersectsAny20000)->Unit(benchmark::kMillisecond);

// The shading's neighbour test over 20 000 regions.
void BM_SelectIntersectNodes20000(benchmark::State& state) {
  QuerySession s(142);
  // robj is still row 2's object from the constructor; each row's test evaluates IntersectNodes,
  // ObjectInfo, Str$ and Val.
  for (auto _ : state)
    s.in.doStatements(
        "Select * from grid where Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), 20))) > 1 "
        "into interset noselect");
}
BENCHMARK(BM_SelectIntersectNodes20000)->Unit(benchmark::kMillisecond);

void BM_EvalObjectInfo(benchmark::State& state) {
  // A 4 * 4 grid of 16 regions: these benchmarks read one object at a time.
  QuerySession s(4);
  s.in.doStatements("Select * from grid where rowid =  5 into ~vqtemp noselect");
  // The temporary table needs a current row before ~vqtemp.obj can be read.
  s.in.doStatements("Fetch first from ~vqtemp");
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("ObjectInfo(~vqtemp.obj, 1)"));
}
BENCHMARK(BM_EvalObjectInfo);

void BM_EvalObjectInfoStyle(benchmark::State& state) {
  QuerySession s(4);
  s.in.doStatements("Fetch first from grid");
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("Objectinfo(grid.obj,  2)"));
}
BENCHMARK(BM_EvalObjectInfoStyle);

void BM_EvalObjectGeography(benchmark::State& state) {
  QuerySession s(4);
  s.in.doStatements("Fetch first from grid");
  for (auto _ : state)
    benchmark::DoNotOptimize(s.in.eval("format$(ObjectGeography(grid.obj,  1),\"###.######\")"));
}
BENCHMARK(BM_EvalObjectGeography);

void BM_EvalIntersectNodesCount(benchmark::State& state) {
  QuerySession s(4);
  // Reads the two objects set in the constructor; no row is fetched.
  for (auto _ : state)
    benchmark::DoNotOptimize(s.in.eval("ObjectInfo(IntersectNodes(lobj11, lobj13, 7), 20)"));
}
BENCHMARK(BM_EvalIntersectNodesCount);

void BM_EvalCentroid(benchmark::State& state) {
  QuerySession s(4);
  s.in.doStatements("Fetch first from grid");
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("CentroidX(grid.obj)"));
}
BENCHMARK(BM_EvalCentroid);

// ---------------------------------------------------------------------------------------------
// The shading run's statements on a table of 20 000 regions: each statement and expression it
// sends per row, then the statements over the whole table.

// The grid of 142 x 142 regions bound as the shading run binds its copy.
struct ShadeSession : QuerySession {
  // The aliases name grid's columns through strings, e.g. aobj holds "grid.obj"; the last fetch
  // and lrid = arid leave row 10000 current and lrid at 10000.
  ShadeSession() : QuerySession(142) {
    in.doStatements(
        "Dim vqPolys as Alias, aobj as Alias, arid as Alias, atrid as Alias, acolour as Alias "
        "Dim lrid As Integer, ibrush As Brush, rbrush As Brush, gShadePen As Pen "
        "vqPolys = grid aobj = vqpolys + \".obj\" arid = vqpolys  + \".rowid\" "
        "atrid = vqpolys + \".prid\" acolour = vqpolys + \".colour\" "
        "ibrush = MakeBrush(2,  16777215, -1) rbrush = MakeBrush(2, 14745520, 255) "
        "gShadePen = MakePen(1, 2, 11599871) Fetch rec  10000 from vqpolys lrid = arid");
  }
};

// lrid + 1 = 10001, the row BM_Shade20000FetchRec names literally.
void BM_Shade20000FetchRecExpression(benchmark::State& state) {
  ShadeSession s;
  for (auto _ : state) s.in.doStatements("Fetch rec lrid+1 from vqpolys");
}
BENCHMARK(BM_Shade20000FetchRecExpression);

void BM_Shade20000FetchRec(benchmark::State& state) {
  ShadeSession s;
  for (auto _ : state) s.in.doStatements("Fetch rec  10001 from vqpolys");
}
BENCHMARK(BM_Shade20000FetchRec);

void BM_Shade20000AliasAssignObject(benchmark::State& state) {
  ShadeSession s;
  // Copies the current row's object through the alias on each call.
  for (auto _ : state) s.in.doStatements("robj = aobj");
}
BENCHMARK(BM_Shade20000AliasAssignObject);

void BM_Shade20000AliasAssignRowid(benchmark::State& state) {
  ShadeSession s;
  for (auto _ : state) s.in.doStatements("lrid = arid");
}
BENCHMARK(BM_Shade20000AliasAssignRowid);

void BM_Shade20000AliasRead(benchmark::State& state) {
  ShadeSession s;
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("acolour"));
}
BENCHMARK(BM_Shade20000AliasRead);

void BM_Shade20000ObjectInfoType(benchmark::State& state) {
  ShadeSession s;
  // robj is filled once before the loop so only ObjectInfo is timed.
  s.in.doStatements("robj = aobj");
  for (auto _ : state) benchmark::DoNotOptimize(s.in.eval("ObjectInfo(robj,  1)"));
}
BENCHMARK(BM_Shade20000ObjectInfoType);

void BM_Shade20000BrushTest(benchmark::State& state) {
  ShadeSession s;
  s.in.doStatements("robj = aobj");
  for (auto _ : state)
    benchmark::DoNotOptimize(s.in.eval("Str$(ObjectInfo(robj,  3))  = str$(ibrush)"));
}
BENCHMARK(BM_Shade20000BrushTest);

void BM_Shade20000IntersectNodesOfTwoRegions(benchmark::State& state) {
  ShadeSession s;
  for (auto _ : state)
    benchmark::DoNotOptimize(s.in.eval("ObjectInfo(IntersectNodes(lobj11, lobj13, 7), 20)"));
}
BENCHMARK(BM_Shade20000IntersectNodesOfTwoRegions);

void BM_Shade20000AlterObject(benchmark::State& state) {
  ShadeSession s;
  s.in.doStatements("robj = aobj");
  // Alters robj only; nothing is written back to the table.
  for (auto _ : state) s.in.doStatements("alter object robj Info  3, rbrush");
}
BENCHMARK(BM_Shade20000AlterObject);

void BM_Shade20000UpdateWhereRowid(benchmark::State& state) {
  ShadeSession s;
  s.in.doStatements("robj = aobj");
  // Writes robj back into row 10000 on every iteration, the same row each time.
  for (auto _ : state)
    s.in.doStatements("update vqpolys set colour= 3, obj=robj where rowid= 10000");
}
BENCHMARK(BM_Shade20000UpdateWhereRowid);

void BM_Shade20000UpdateWhereRowidVariable(benchmark::State& state) {
  ShadeSession s;
  s.in.doStatements("robj = aobj");
  // The row comes from lrid, 10000, set in the ShadeSession constructor.
  for (auto _ : state) s.in.doStatements("update vqpolys set obj=robj where rowid=lrid");
}
BENCHMARK(BM_Shade20000UpdateWhereRowidVariable);

// The two selects of an uncoloured region, through the table's index.
void BM_Shade20000SelectNeighbours(benchmark::State& state) {
  ShadeSession s;
  s.in.doStatements("robj = aobj");
  for (auto _ : state)
    s.in.doStatements(
        "Select * from vqpolys where Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), 20))) > 1 "
        "into interset noselect");
  state.counters["rows"] = static_cast<double>(s.tables.find("interset")->rowCount());
}
BENCHMARK(BM_Shade20000SelectNeighbours);

void BM_Shade20000SelectRing(benchmark::State& state) {
  ShadeSession s;
  // robj and the first select run once, so interset already holds the neighbour set the timed
  // select tests against.
  s.in.doStatements(
      "robj = aobj Select * from vqpolys where "
      "Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), 20))) > 1 into interset noselect");
  for (auto _ : state)
    s.in.doStatements(
        "Select * from vqpolys where obj intersects any (select obj from interset)  order by prid "
        "into intersetx noselect");
  state.counters["rows"] = static_cast<double>(s.tables.find("intersetx")->rowCount());
}
BENCHMARK(BM_Shade20000SelectRing);

// The neighbour select while every row's object is being rewritten, as the white pass does.
void BM_Shade20000SelectAfterWrites(benchmark::State& state) {
  ShadeSession s;
  int32_t row = 0;
  for (auto _ : state) {
    for (int k = 0; k < 100; ++k) {
      // Cycles row through 1..20164: row 20164 is followed by 1.
      row = row % 20164 + 1;
      // Each of the 100 steps fetches a row, alters its object with ibrush and writes it back, so
      // the timed select runs on a table just rewritten.
      s.in.doStatements("Fetch rec " + std::to_string(row) +
                        " from vqpolys robj = aobj lrid = arid "
                        "alter object robj Info  3, ibrush "
                        "update vqpolys set obj=robj where rowid=lrid");
    }
    // robj is by now the object of the last fetched row, so each iteration's select is centred on
    // a different region.
    s.in.doStatements(
        "Select * from vqpolys where Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), 20))) > 1 "
        "into interset noselect");
  }
}
BENCHMARK(BM_Shade20000SelectAfterWrites)->Unit(benchmark::kMicrosecond);

// Whole-table statements.
void BM_Shade20000OrderingSelect(benchmark::State& state) {
  ShadeSession s;
  s.in.doStatements("robj = aobj");
  // order by col1 sorts by the first selected column, the distance to robj's centroid.
  for (auto _ : state)
    s.in.doStatements(
        "select  Distance(Centroidx(robj),Centroidy(robj), Centroidx(obj), Centroidy(obj), "
        "\"m\"), prid  from vqpolys order by col1 into tpolys noselect ");
}
BENCHMARK(BM_Shade20000OrderingSelect)->Unit(benchmark::kMillisecond);

void BM_Shade20000AlterTableAddDrop(benchmark::State& state) {
  ShadeSession s;
  // Adds and drops the same two columns in one call, so each iteration starts from grid's original
  // columns.
  for (auto _ : state)
    s.in.doStatements(
        "Alter Table grid (Add prid_1 Integer, colour_1 Smallint) "
        "Alter Table grid (drop prid_1, colour_1)");
}
BENCHMARK(BM_Shade20000AlterTableAddDrop)->Unit(benchmark::kMillisecond);

void BM_Shade20000Pack(benchmark::State& state) {
  ShadeSession s;
  for (auto _ : state) s.in.doStatements("Pack table grid graphic data");
}
BENCHMARK(BM_Shade20000Pack)->Unit(benchmark::kMillisecond);

void BM_Shade20000CommitAs(benchmark::State& state) {
  ShadeSession s;
  // Writes copy.tab into the session's folder each iteration; the destructor removes the folder.
  for (auto _ : state)
    s.in.doStatements("Commit table grid as \"" + s.folder + "/copy.tab\"");
}
BENCHMARK(BM_Shade20000CommitAs)->Unit(benchmark::kMillisecond);

}  // namespace query_bench

// ---------------------------------------------------------------------------------------------
// Map windows: the program reads and writes layer members one Eval or Do each, through the
// automation object (each call with its transcript entry, the last ones kept).

namespace maps_bench {

// Calls between event deliveries in tick(): with 1000, delivery runs on calls 1000, 2000 and so
// on.
constexpr int64_t kDeliverySpan = 1000;

// A session with a map window 4101 of two layers (tables made in a folder of its own).
struct MapSession {
  MapSession() {
    char pattern[] = "/tmp/tessaly-bench-maps-XXXXXX";
    // The same mkdtemp copy as the other sessions; the folder is both start folder and temporary
    // root of the MapInfo session.
    folder = ::mkdtemp(pattern);
    standins::mapinfo::SessionConfig config;
    config.startFolder = folder;
    config.tempRoot = folder;
    session = std::make_unique<standins::mapinfo::Session>(config);
    session->transcript().keepLast(kTranscriptWindow);
    app = session->application();
    app->Do("Create Table States (Name Char(20), Pop Integer)");
    app->Do("Create Table Roads (Name Char(20))");
    // The map window is made from the two tables just created; the benchmarks address it as window
    // 4101.
    app->Do("Map From Roads,States");
  }
  ~MapSession() {
    // The application handle is released before the session that gave it, and the folder is
    // removed last.
    app.reset();
    session.reset();
    std::filesystem::remove_all(folder);
  }
  // Now and then: what the calls posted (WindowContentsChanged) delivered; part of the figures.
  void tick() {
    // Its time falls inside the timed loop, so each figure carries one delivery per 1000 calls,
    // e.g. 2 deliveries over 2500 iterations.
    if (++calls % kDeliverySpan == 0) platform::eventLoop().doEvents();
  }

  std::string folder;
  std::unique_ptr<standins::mapinfo::Session> session;
  std::shared_ptr<standins::mapinfo::MapInfoApplication> app;
  int64_t calls = 0;
};

void BM_AppEvalLayerInfo(benchmark::State& state) {
  MapSession s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.app->Eval("LayerInfo( 4101, 2, 9)"));
    s.tick();
  }
}
BENCHMARK(BM_AppEvalLayerInfo);

void BM_AppEvalLayerInfoStyle(benchmark::State& state) {
  MapSession s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.app->Eval("Styleattr(LayerInfo( 4101, 2, 10), 2)"));
    s.tick();
  }
}
BENCHMARK(BM_AppEvalLayerInfoStyle);

void BM_AppEvalMapperInfo(benchmark::State& state) {
  MapSession s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.app->Eval("Mapperinfo( 4101, 3)"));
    s.tick();
  }
}
BENCHMARK(BM_AppEvalMapperInfo);

void BM_AppEvalWindowInfo(benchmark::State& state) {
  MapSession s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.app->Eval("WIndowInfo( 4101, 3)"));
    s.tick();
  }
}
BENCHMARK(BM_AppEvalWindowInfo);

void BM_AppDoSetMapLayer(benchmark::State& state) {
  MapSession s;
  int n = 0;
  for (auto _ : state) {
    // ++n % 2 picks Off for odd n and Graphic for even n, so successive calls alternate the
    // setting.
    s.app->Do(++n % 2 ? "set map window  4101 Layer  2 Display Off"
                      : "set map window  4101 Layer  2 Display Graphic");
    s.tick();
  }
}
BENCHMARK(BM_AppDoSetMapLayer);

void BM_AppDoSetMapLabel(benchmark::State& state) {
  MapSession s;
  for (auto _ : state) {
    s.app->Do("set map window  4101 Layer  2 Label Font (\"Arial\",1,10,255)");
    s.tick();
  }
}
BENCHMARK(BM_AppDoSetMapLabel);

void BM_AppDoSetMapZoom(benchmark::State& state) {
  MapSession s;
  for (auto _ : state) {
    s.app->Do("Set Map Window  4101 center ( 151.2,-33.8) zoom  500");
    s.tick();
  }
}
BENCHMARK(BM_AppDoSetMapZoom);

// The interpreter alone, without the automation object's transcript.
void BM_DoSetMapLayer(benchmark::State& state) {
  MapSession s;
  // The session's interpreter directly: no application call, and tick() is not called here.
  auto& in = s.session->interpreter();
  for (auto _ : state) in.doStatements("set map window  4101 Layer  2 Selectable On");
}
BENCHMARK(BM_DoSetMapLayer);

void BM_EvalLayerInfo(benchmark::State& state) {
  MapSession s;
  auto& in = s.session->interpreter();
  for (auto _ : state) benchmark::DoNotOptimize(in.eval("LayerInfo( 4101, 2, 20)"));
}
BENCHMARK(BM_EvalLayerInfo);

}  // namespace maps_bench
