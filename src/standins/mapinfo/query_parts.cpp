// Where the SQL, selection, object and metadata parts plug into the session: Select, Insert ...
// Select and Update/Delete through queries, the selection (reported to the resident programs,
// cleared by Unselect All), Create <object>, Alter Object, the object functions, Metadata,
// GetMetadata$ and GetSeamlessSheet. The tables (Session::tables()) and document windows
// (Session::windows()) exist when this runs.
#include "standins/mapinfo/query_parts.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "standins/mapinfo/metadata.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/seamless.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/sql.h"
#include "standins/mapinfo/transcript.h"
#include "standins/mapinfo/windows.h"

namespace standins::mapinfo {

namespace {

constexpr int32_t kUnselectAll = 304;

// What the parts keep for the session's life.
struct QueryParts {
  explicit QueryParts(Tables& tables) : engine(tables) {}
  QueryEngine engine;
  ObjectServices objects;
  MetadataTraversals traversals;
};

std::map<const Session*, std::weak_ptr<QueryParts>>& registered() {
  static std::map<const Session*, std::weak_ptr<QueryParts>> parts;
  return parts;
}

}  // namespace

void registerQueryParts(Session& session) {
  auto parts = std::make_shared<QueryParts>(session.tables());
  Session* s = &session;
  QueryEngine& engine = parts->engine;
  engine.selectionChanged = [s] { s->reportSelectionChanged(); };
  engine.frontWindow = [s] { return s->windows().frontId(); };

  ObjectServices& objects = parts->objects;
  objects.coordSys = [s]() -> const SessionCoordSys& { return s->coordSys(); };
  objects.styles = [s]() -> const SessionStyles& { return s->styles(); };
  objects.windowTable = [s](int32_t window) -> Table& { return s->windows().objectTarget(window); };
  objects.framedWindow = [s](int64_t window) -> std::shared_ptr<const FramedWindow> {
    return s->windows().resolve(window).framed;
  };

  Interpreter& interp = session.interpreter();
  registerSqlStatements(interp, engine);
  registerObjectStatements(interp, objects);
  registerObjectFunctions(interp, objects);
  registerMetadataStatements(interp, session.tables(), parts->traversals);
  registerSeamlessFunctions(
      interp, session.tables(), [s](std::string_view prompt, std::string_view preset) {
        return s->showDialog(Origin::mapInfo(), "seamless sheet", prompt, preset);
      });
  session.addMenuCommand(kUnselectAll, [&engine] { engine.clearSelection(); });

  // The session keeps the parts alive through the selection it asks them for.
  session.setSelectionSource([parts] {
    const Selection& sel = parts->engine.selection();
    return SelectedRows{sel.table, sel.rows};
  });
  auto& all = registered();
  std::erase_if(all, [](const auto& entry) { return entry.second.expired(); });
  all[s] = parts;
}

QueryEngine* queryEngine(const Session& session) {
  auto& all = registered();
  auto it = all.find(&session);
  if (it == all.end()) return nullptr;
  auto parts = it->second.lock();
  return parts ? &parts->engine : nullptr;
}

namespace {

// The window a user picks records of a table in: the front-most browser of it or map showing
// it, or else MapInfo's frame.
platform::os::HWND windowShowing(Session& session, const Table& table) {
  Windows& windows = session.windows();
  for (int32_t id : windows.zOrder()) {
    const DocumentWindow* w = windows.find(id);
    if (!w) continue;
    if (w->type == kBrowserWindow && static_cast<const BrowserWindow*>(w)->table == &table)
      return w->handle;
    if (w->type == kMapWindow)
      for (const Layer& layer : static_cast<const MapWindow*>(w)->layers)
        if (layer.table == &table) return w->handle;
  }
  return session.frameHandle();
}

}  // namespace

void userSelect(Session& session, Table& table, const std::vector<int32_t>& rows) {
  std::string text = "select rows of " + table.name() + ":";
  for (int32_t id : rows) text += " " + std::to_string(id);
  session.transcript().add(Origin::test(), Channel::UserAction, text, Outcome::Done);
  // The records are picked with a press in a window that shows them; the table is looked up
  // again when MapInfo acts, as the other program may have closed it meanwhile.
  session.userPress(windowShowing(session, table), [&session, name = table.name(), rows] {
    Table* picked = session.tables().find(name);
    QueryEngine* engine = queryEngine(session);
    if (!picked || !engine) return;
    std::vector<int32_t> live;
    for (int32_t id : rows)
      if (id >= 1 && id <= picked->rowCount() && picked->isLive(id)) live.push_back(id);
    if (live.empty())
      engine->clearSelection();
    else
      engine->select(*picked, std::move(live), 0);
  });
}

}  // namespace standins::mapinfo
