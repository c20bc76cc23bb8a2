// tessaly and tessalyx: start a stand-in host session and let it call the server as a real
// client does. Beside MapInfo the companion starts the layer window; interactive on a display,
// or headless from a script (docs/scripting.md), with screenshots of the windows it shows.
#include <stdlib.h>

#include <QApplication>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/event_loop.h"
#include "platform/controls/menu.h"
#include "platform/os/clipboard.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/qt/display.h"
#include "session/host_session.h"
#include "session/mapinfo_frame.h"
#include "session/mapx_host_window.h"
#include "session/screenshots.h"
#include "session/script.h"
#include "session/script_runner.h"
#include "standins/mapinfo/session.h"

namespace {

namespace fs = std::filesystem;
using namespace tessaly::apps;

#ifdef TESSALY_EARLIER_BUILD
constexpr platform::Build kBuild = platform::Build::TessalyX;
constexpr std::string_view kProgram = "tessalyx";
#else
constexpr platform::Build kBuild = platform::Build::Tessaly;
constexpr std::string_view kProgram = "tessaly";
#endif

// Qt's notes that say nothing about the session: the offscreen platform's for each window
// raised, and the runtime folder a container lacks.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || message.startsWith("This plugin does not support") ||
      message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set"))
    return;
  std::cerr << message.toStdString() << "\n";
}

enum Exit { kPassed = 0, kFailed = 1, kUsage = 2, kCannotStart = 3 };

// The transcript entries a session on screen keeps (MapInfo's window looks at the last one).
constexpr size_t kTranscriptKept = 1000;

struct Arguments {
  bool help = false;
  std::string host;  // "mapinfo" or "mapx"
  std::vector<fs::path> files;
  std::optional<fs::path> geoset;  // mapx only
  std::optional<fs::path> script;
  std::optional<fs::path> screenshots;
  // The program's folder named on the command line, kept after the session.
  std::optional<fs::path> programFolder;
};

void usage(std::ostream& out) {
  out << "usage: " << kProgram
      << " mapinfo [--workspace FILE.wor] [TABLE.tab ...] [--program-folder DIR]\n"
      << "       " << std::string(kProgram.size(), ' ')
      << "         [--script FILE [--screenshot DIR]]\n"
      << "       " << kProgram
      << " mapx [--geoset FILE.gst] [TABLE.tab ...] [--program-folder DIR]\n"
      << "       " << std::string(kProgram.size(), ' ')
      << "      [--script FILE [--screenshot DIR]]\n"
      << "       " << kProgram << " --help\n"
      << "Session scripts, their commands and the exit statuses: docs/scripting.md\n";
}

// The command line, or what is wrong with it (empty when nothing names the fault: no host).
struct Parsed {
  std::optional<Arguments> arguments;
  std::string fault;
};

Parsed parse(int argc, char** argv) {
  Arguments a;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg == "--help" || arg == "-h") {
      a.help = true;
      return {a, {}};
    }
  }
  const auto fault = [](std::string text) { return Parsed{std::nullopt, std::move(text)}; };
  if (argc < 2) return {};
  a.host = argv[1];
  if (a.host.starts_with("-")) return fault("unknown option " + a.host);
  if (a.host != "mapinfo" && a.host != "mapx")
    return fault("unknown host " + a.host + " (mapinfo or mapx)");
  for (int k = 2; k < argc; ++k) {
    const std::string_view arg = argv[k];
    const bool valued = arg == "--workspace" || arg == "--script" || arg == "--screenshot" ||
                        arg == "--program-folder" || arg == "--geoset";
    if (valued && k + 1 >= argc) return fault(std::string(arg) + " needs a value");
    if (arg == "--geoset") {
      if (a.host != "mapx") return fault("--geoset is for mapx only");
      a.geoset = argv[++k];
    } else if (arg == "--workspace")
      a.files.emplace_back(argv[++k]);
    else if (arg == "--script")
      a.script = argv[++k];
    else if (arg == "--screenshot")
      a.screenshots = argv[++k];
    else if (arg == "--program-folder")
      a.programFolder = argv[++k];
    else if (arg.starts_with("--"))
      return fault("unknown option " + std::string(arg));
    else
      a.files.emplace_back(arg);
  }
  if (a.screenshots && !a.script) return fault("--screenshot needs --script");
  return {a, {}};
}

// The program's folder of a scripted run: the one named on the command line, made when
// missing and left in place with what the session wrote there; else a fresh one, so that no
// preferences or log of an earlier run play a part, removed at the end.
class RunFolder {
 public:
  explicit RunFolder(const std::optional<fs::path>& named) {
    if (named) {
      fs::create_directories(*named);
      path_ = fs::absolute(*named);
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "tessaly-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw StartError("cannot make a folder under " + pattern);
    path_ = pattern;
    owned_ = true;
  }
  ~RunFolder() {
    if (!owned_) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool owned_ = false;
};

// The forms' Qt views and look for the screenshots, with the headless loop, popups, dialogs
// and clipboard of a scripted run put back in place of the display's own.
std::unique_ptr<platform::qt::QtDisplay> screenshotDisplay() {
  auto display = std::make_unique<platform::qt::QtDisplay>();
  platform::setEventLoop(nullptr);
  platform::controls::setPopupPresenter(nullptr);
  platform::os::setDialogService(nullptr);
  platform::os::setClipboard(nullptr);
  return display;
}

int scripted(const Arguments& args, SessionOptions options, int argc, char** argv) {
  std::ifstream in(*args.script, std::ios::binary);
  if (!in) {
    std::cerr << kProgram << ": cannot read " << args.script->string() << "\n";
    return kCannotStart;
  }
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  Script script;
  try {
    script = parseScript(text, args.script->string());
  } catch (const ScriptError& e) {
    std::cerr << e.what() << "\n";
    return kFailed;
  }

  std::unique_ptr<QApplication> app;
  std::unique_ptr<platform::qt::QtDisplay> display;
  std::unique_ptr<Screenshots> shots;
  if (args.screenshots) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app = std::make_unique<QApplication>(argc, argv);
    display = screenshotDisplay();
    shots = std::make_unique<Screenshots>(*args.screenshots);
  }
  RunFolder folder(args.programFolder);
  options.programFolder = folder.path();
  options.tempRoot = folder.path();
  // The program's own temporary files (style samples) go there as well.
  platform::os::setTempFolder(folder.path());
  std::vector<std::string> failures;
  {
    HostSession session(std::move(options));
    session.bringFirstMapForward();
    std::unique_ptr<QWidget> frame;
    if (shots && session.isMapX()) {
      frame = showMapXHostWindow(session);
      shots->setHostWindow(frame.get(), "MapX");
    } else if (shots) {
      frame = showMapInfoFrame(session.mapInfo());
      shots->setMapInfoWindow(frame.get());
    }
    ScriptRunner runner(session, std::move(script), std::cout, shots.get());
    failures = runner.run();
  }
  for (const std::string& failure : failures) std::cerr << failure << "\n";
  return failures.empty() ? kPassed : kFailed;
}

bool displayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

// Qt's platforms that show no window: the layer window would wait for a person who cannot
// see it.
bool displayShowsNothing() {
  const char* value = std::getenv("QT_QPA_PLATFORM");
  if (!value) return false;
  const std::string_view platformName = std::string_view(value).substr(0, std::strcspn(value, ":"));
  return platformName == "offscreen" || platformName == "minimal";
}

int interactive(const Arguments& args, SessionOptions options, int argc, char** argv) {
  if (displayShowsNothing()) {
    std::cerr << kProgram << ": QT_QPA_PLATFORM=" << std::getenv("QT_QPA_PLATFORM")
              << " shows no window, and the layer window would wait for a person who cannot "
              << "see it; run a script with --script FILE (docs/scripting.md)\n";
    return kUsage;
  }
  if (!displayPresent()) {
    std::cerr << kProgram << ": no display; run a script with --script FILE "
              << "(docs/scripting.md)\n";
    return kCannotStart;
  }
  QApplication app(argc, argv);
  platform::qt::QtDisplay display;
  // Programs and documents the session opens start for real on the desktop.
  platform::os::SpawnLauncher launcher;
  platform::os::setProcessLauncher(&launcher);
  if (args.programFolder) {
    fs::create_directories(*args.programFolder);
    options.programFolder = fs::absolute(*args.programFolder);
  } else {
    options.programFolder = fs::absolute(argv[0]).parent_path();
  }
  HostSession session(std::move(options));
  if (session.isMapX()) {
    // The host waits for its command; the program's window comes and goes with each call.
    const std::unique_ptr<QWidget> host = showMapXHostWindow(session);
    QApplication::exec();
    return kPassed;
  }
  // Nothing reads the transcript back in a session on screen: its last calls are enough.
  session.mapInfo().transcript().keepLast(kTranscriptKept);
  session.bringFirstMapForward();
  const std::unique_ptr<QWidget> frame = showMapInfoFrame(session.mapInfo());
  // The layer window's end ends MapInfo, which first asks about each table left with unsaved
  // edits; a Cancel keeps MapInfo and its tables, and the layer window comes back.
  std::string answer;
  do {
    answer = session.startProgram();
    std::cout << "RunMapInfoLayer: " << answer << "\n";
  } while (!session.mapInfo().quitAsked());
  return answer == "ok" || answer == "cancel" ? kPassed : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(quietQt);
  const Parsed parsed = parse(argc, argv);
  const std::optional<Arguments>& args = parsed.arguments;
  if (!args) {
    if (!parsed.fault.empty()) std::cerr << kProgram << ": " << parsed.fault << "\n";
    usage(std::cerr);
    return kUsage;
  }
  if (args->help) {
    usage(std::cout);
    return kPassed;
  }
  SessionOptions options;
  options.build = kBuild;
  options.files = args->files;
  options.mapx = args->host == "mapx";
  if (args->geoset) options.geoset = *args->geoset;
  // Beside MapInfo the sample workspace; a MapX host's map is the tables of its first map.
  if (options.files.empty() && !options.mapx) options.files.push_back(sampleWorkspace());
  try {
    return args->script ? scripted(*args, std::move(options), argc, argv)
                        : interactive(*args, std::move(options), argc, argv);
  } catch (const StartError& e) {
    std::cerr << kProgram << ": " << e.what() << "\n";
    return kCannotStart;
  } catch (const fs::filesystem_error& e) {
    // A screenshot or program folder that cannot be made, or no temporary folder.
    std::cerr << kProgram << ": " << e.what() << "\n";
    return kCannotStart;
  }
}
