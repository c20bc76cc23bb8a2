// Starting and ending the stand-in host session of the programs.
#include "session/host_session.h"

#include <QPainter>
#include <QRectF>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/automation/error.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/form.h"
#include "platform/mbtext.h"
#include "platform/os/files.h"
#include "platform/text.h"
#include "platform/qt/widgets.h"
#include "server/registration.h"
#include "standins/mapinfo/windows.h"
#include "standins/mapx/install.h"
#include "standins/mapx/painter.h"
#include "standins/mapx/table_files.h"

namespace tessaly::apps {
namespace {

namespace fs = std::filesystem;

// A file name as a MapBasic string literal.
std::string quoted(const fs::path& file) {
  return platform::mbQuote(fs::absolute(file).string());
}

bool isWorkspace(const fs::path& file) {
  return platform::iequals(file.extension().string(), ".wor");
}

// What the command line says of a table file that is there but cannot be read as a table,
// before the host's own words.
constexpr std::string_view kNotReadable = "not a readable MapInfo table";

// The file reads as the MapX host reads its tables.
bool readsAsMapXTable(const fs::path& file) {
  try {
    standins::mapx::readTable(file, standins::mapx::fileKind(file));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The help pages go with every program folder, in its "docs" folder, unless it has one.
void installHelpPages(const fs::path& programFolder) {
  const fs::path docs = programFolder / "docs";
  std::error_code ec;
  if (programFolder.empty() || fs::exists(docs, ec)) return;
  fs::copy(TESSALY_HELP_DIR, docs, fs::copy_options::recursive, ec);
}

// So do the user-eval snippets and programs, in its "mbSnippets" folder.
void installSnippets(const fs::path& programFolder) {
  const fs::path snippets = programFolder / "mbSnippets";
  std::error_code ec;
  if (programFolder.empty() || fs::exists(snippets, ec)) return;
  fs::copy(TESSALY_SNIPPET_DIR, snippets, fs::copy_options::recursive, ec);
}

// And the product brief, beside the program.
void installProductBrief(const fs::path& programFolder) {
  const fs::path brief = programFolder / "tessalypb.pdf";
  std::error_code ec;
  if (programFolder.empty() || fs::exists(brief, ec)) return;
  fs::copy_file(TESSALY_BRIEF_PDF, brief, ec);
}

}  // namespace

fs::path sampleWorkspace() {
  return fs::path(TESSALY_SAMPLE_DIR) / "sample.wor";
}

std::vector<fs::path> sampleMapTables() {
  std::vector<fs::path> tables;
  for (const char* name : {"Cities", "Roads", "States"})
    tables.push_back(fs::path(TESSALY_SAMPLE_DIR) / (std::string(name) + ".tab"));
  return tables;
}

HostSession::HostSession(SessionOptions options) : savedPath_(platform::App::path()) {
  platform::App::setBuild(options.build);
  platform::App::setPath(options.programFolder);
  installHelpPages(options.programFolder);
  installSnippets(options.programFolder);
  installProductBrief(options.programFolder);
  registerServerClasses();
  platform::os::registerFileSystemObject();
  if (options.mapx) {
    standins::mapx::install();
    standins::mapx::setCustomSymbolFolder(fs::path(TESSALY_SAMPLE_DIR) / "CUSTSYMB");
    standins::mapx::HostOptions host;
    host.geoset = options.geoset.empty() ? std::string() : fs::absolute(options.geoset).string();
    for (const fs::path& file : options.files.empty() ? sampleMapTables() : options.files)
      host.tables.push_back(fs::absolute(file).string());
    try {
      mapx_ = std::make_unique<standins::mapx::HostApplication>(std::move(host));
    } catch (const platform::Error& e) {
      for (const fs::path& file : options.files)
        if (!platform::iequals(file.extension().string(), ".tab"))
          throw StartError(file.string() + ": not a MapInfo table; only MapInfo .TAB tables " +
                           "and geosets (--geoset) open");
      // The file the host could not open, named: a missing one, else one that does not read.
      for (const fs::path& file : options.files)
        if (std::error_code ec; !fs::exists(file, ec))
          throw StartError(file.string() + ": " + e.text() + " (no such file)");
      for (const fs::path& file : options.files)
        if (!readsAsMapXTable(file))
          throw StartError(file.string() + ": " + std::string(kNotReadable) + " (" + e.text() +
                           ")");
      if (!options.geoset.empty())
        throw StartError(options.geoset.string() + ": " + e.text());
      throw StartError(e.text());
    }
    return;
  }
  standins::companion::Options companion;
  if (options.build == platform::Build::TessalyX)
    companion.target = standins::companion::Options::Target::TessalyX;
  auto config = standins::companion::defaultConfig(companion);
  config.programFolder = options.programFolder;
  config.tempRoot = options.tempRoot;
  // MapInfo's own log (GDAL's messages, objects repaired) beside the program's.
  if (!options.programFolder.empty()) config.logFile = options.programFolder / "MapInfo.log";
  config.customSymbolFolder = fs::path(TESSALY_SAMPLE_DIR) / "CUSTSYMB";
  session_ = std::make_unique<standins::mapinfo::Session>(std::move(config));

  // Tables opened from the command line come up in one map, as MapInfo shows them; a
  // workspace brings its own windows.
  std::vector<std::string> mappable;
  for (const fs::path& file : options.files) {
    try {
      if (isWorkspace(file)) {
        session_->doStatements("Run Application " + quoted(file));
      } else {
        session_->doStatements("Open Table " + quoted(file));
        const std::string last = session_->eval("NumTables()");
        if (session_->eval("TableInfo(" + last + ", 5)") == "T")
          mappable.push_back(session_->eval("TableInfo(" + last + ", 1)"));
      }
      platform::eventLoop().doEvents();
    } catch (const platform::Error& e) {
      // MapInfo's own text names no kind of file; a file of another kind is told what opens.
      if (!isWorkspace(file) && !platform::iequals(file.extension().string(), ".tab"))
        throw StartError(file.string() +
                         ": not a MapInfo table; only MapInfo .TAB tables and workspaces (.WOR) "
                         "open");
      // A table that is there but does not read is told apart from a missing one.
      if (std::error_code ec; !isWorkspace(file) && fs::is_regular_file(file, ec))
        throw StartError(file.string() + ": " + std::string(kNotReadable) + " (" + e.text() +
                         ")");
      throw StartError(file.string() + ": " + e.text());
    }
  }
  // A document window MapInfo makes inside one of the program's picture boxes (the working
  // copy in the floating window's map frame) is drawn there as MapInfo draws it.
  platform::qt::setChildWindowPainter(
      [session = session_.get()](platform::os::HWND child, QPainter& painter, const QRect& target) {
        for (const standins::mapinfo::DocumentWindow* w : session->windows().all()) {
          if (w->handle != child) continue;
          standins::mapinfo::drawDocumentWindow(*session, *w, painter, QRectF(target));
          return true;
        }
        return false;
      });
  if (!mappable.empty()) {
    std::string statement = "Map From ";
    for (size_t k = 0; k < mappable.size(); ++k) statement += (k ? ", " : "") + mappable[k];
    session_->doStatements(statement);
    platform::eventLoop().doEvents();
  }
}

HostSession::~HostSession() {
  const std::vector<platform::controls::Form*> loaded = platform::controls::Forms::loaded();
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
    try {
      (*it)->unload();
    } catch (const std::exception&) {
      // A window that fails its unload at exit leaves nothing to tell.
    }
  }
  platform::qt::setChildWindowPainter(nullptr);
  mapx_.reset();
  session_.reset();
  standins::mapx::setCustomSymbolFolder({});
  platform::App::setPath(savedPath_);
}

standins::mapinfo::Session& HostSession::mapInfo() {
  if (!session_) throw StartError("a MapX host has no MapInfo");
  return *session_;
}

standins::mapx::HostApplication& HostSession::mapx() {
  if (!mapx_) throw StartError("this session has no MapX host");
  return *mapx_;
}

standins::companion::Companion& HostSession::companion() {
  auto c = standins::companion::find(*session_);
  if (!c) throw StartError("the companion is not loaded");
  return *c;
}

void HostSession::bringFirstMapForward() {
  if (!session_) return;
  standins::mapinfo::Windows& windows = session_->windows();
  const standins::mapinfo::DocumentWindow* front = windows.find(windows.frontId());
  if (!front || front->type == standins::mapinfo::kMapWindow) return;
  for (const standins::mapinfo::DocumentWindow* w : windows.all()) {
    if (w->type != standins::mapinfo::kMapWindow) continue;
    windows.userActivate(w->id);
    platform::eventLoop().doEvents();
    return;
  }
}

std::string HostSession::startProgram() {
  if (mapx_) {
    lastAnswer_ = mapx_->runLayer();
  } else {
    companion().startProgram();
    lastAnswer_ = companion().lastStartAnswer();
  }
  return lastAnswer_;
}

}  // namespace tessaly::apps
