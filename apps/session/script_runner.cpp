// The script runner: each command as a queued user action on the headless loop.
#include "session/script_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <utility>

#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/controls/control.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/map_control.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/app.h"
#include "platform/os/dialogs.h"
#include "platform/os/process.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "session/form_prints.h"
#include "session/host_session.h"
#include "session/layer_grid.h"
#include "session/layer_tree.h"
#include "session/screenshots.h"
#include "standins/mapinfo/maps.h"
#include "standins/mapinfo/query_parts.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/transcript.h"
#include "standins/mapinfo/units.h"
#include "standins/mapinfo/windows.h"
#include "standins/mapx/map.h"
#include "standins/mapx/transcript.h"
#include "platform/mapx.h"

namespace tessaly::apps {
namespace {

using platform::controls::Control;
using platform::controls::FlexGrid;
using platform::controls::Form;
using platform::controls::Forms;
using platform::controls::MenuItem;
namespace input = platform::controls::input;

// A click (`times` 1) or double-click (2) at (x, y) of the control: each press is released
// there unless a popup or box that the press opened took the release.
void clickAt(Control& control, int16_t button, int16_t shift, int32_t x, int32_t y, int times) {
  for (int k = 0; k < times; ++k) {
    input::press(control, button, shift, x, y);
    if (input::captured() == &control) input::release(control, button, shift, x, y);
  }
}

namespace mi = standins::mapinfo;

constexpr int16_t kLeftButton = 1;
constexpr int16_t kRightButton = 2;
constexpr int16_t kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;

// A command that cannot be carried out; the runner records it and goes on.
struct CommandFailure {
  std::string what;
};

// The key state bit of a held key: "Shift", "Ctrl" or "Alt".
int16_t modifierMask(std::string_view name) {
  if (platform::iequals(name, "shift")) return kShiftMask;
  if (platform::iequals(name, "ctrl")) return kCtrlMask;
  if (platform::iequals(name, "alt")) return kAltMask;
  throw CommandFailure{"unknown modifier \"" + std::string(name) + "\""};
}

// Keys held during a click: "Shift", "Ctrl", "Shift+Ctrl" ...
int16_t heldKeys(const Command& command, size_t at) {
  int16_t shift = 0;
  if (command.args.size() <= at) return shift;
  std::string_view held = command.args[at];
  for (size_t plus; (plus = held.find('+')) != std::string_view::npos;
       held.remove_prefix(plus + 1))
    shift |= modifierMask(held.substr(0, plus));
  return shift | modifierMask(held);
}

// Keys by name; the ones that type no character go through specialKey.
struct NamedKey {
  std::string_view name;
  int16_t code;
  bool special;
};
constexpr NamedKey kKeys[] = {
    {"enter", 13, false}, {"esc", 27, false},   {"tab", 9, true},       {"backspace", 8, false},
    {"space", 32, false}, {"delete", 46, true}, {"insert", 45, true},   {"home", 36, true},
    {"end", 35, true},    {"pageup", 33, true}, {"pagedown", 34, true}, {"left", 37, true},
    {"up", 38, true},     {"right", 39, true},  {"down", 40, true},     {"f1", 112, true},
    {"f2", 113, true},    {"f4", 115, true},    {"f10", 121, true},     {"menu", 93, true},
};

// The form that takes the user's input now: the innermost modal form, else the last shown.
Form* activeForm() {
  if (!Forms::modalStack().empty()) return Forms::modalStack().back();
  const auto& loaded = Forms::loaded();
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
    if ((*it)->visible()) return *it;
  return nullptr;
}

// "Name" or "Name(3)".
std::pair<std::string, int32_t> controlName(const std::string& word) {
  const size_t open = word.find('(');
  if (open == std::string::npos || word.back() != ')') return {word, -1};
  const std::string index = word.substr(open + 1, word.size() - open - 2);
  if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos)
    return {word, -1};
  return {word.substr(0, open), std::stoi(index)};
}

// Another MapInfo on this machine (another user's, or a second copy the user runs): the
// mapinfo-console beside this program opens the file and runs the statements there, then
// ends; what this session's MapInfo holds of the file it does not hear of. Its answer line:
// "ok", or the error.
std::string runElsewhere(const std::string& file, const std::string& statements) {
  std::error_code ec;
  const std::filesystem::path console =
      std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "mapinfo-console";
  int in[2], out[2];
  if (ec || ::pipe2(in, O_CLOEXEC) != 0) throw CommandFailure{"no other MapInfo can start"};
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    throw CommandFailure{"no other MapInfo can start"};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> args{console.string(), "--open", file};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int started =
      posix_spawn(&child, console.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (started == 0) {
    const std::string line = "do " + statements + "\n";
    for (size_t at = 0; at < line.size();) {
      const ssize_t n = ::write(in[1], line.data() + at, line.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
  }
  ::close(in[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; started == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  if (started != 0) throw CommandFailure{"no other MapInfo can start: " + console.string()};
  int status = 0;
  ::waitpid(child, &status, 0);
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return answer;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// A printed line as a script writes it in quotes.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\t')
      out += "\\t";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out;
}

// A document window's type as `print windows` names it.
std::string windowType(int32_t type) {
  switch (type) {
    case mi::kMapWindow:
      return "map";
    case mi::kBrowserWindow:
      return "browser";
    case mi::kLayoutWindow:
      return "layout";
    default:
      return std::to_string(type);
  }
}

std::string onOff(bool on) {
  return on ? "on" : "off";
}

// A transcript entry without its sequence number and time.
std::string entryText(const mi::TranscriptEntry& entry) {
  std::string text = mi::describe(entry);
  const size_t first = text.find(' ');
  const size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
  if (second != std::string::npos) text.erase(0, second + 1);
  return text;
}

// The expression MapInfo labels the layer with (LayerInfo 15); none for the layers that
// take no labels.
std::string labelWith(const mi::Layer& layer) {
  using Type = mi::Layer::Type;
  if (layer.type == Type::Image || layer.type == Type::Grid || layer.type == Type::Thematic)
    return {};
  return mi::labelExpression(layer);
}

// The stand-in's settings of a map layer, as "<setting>\t<value>" lines; zooms in the
// map's distance units.
std::vector<std::pair<std::string, std::string>> layerSettings(const mi::MapWindow& map,
                                                               const mi::Layer& layer) {
  const mi::units::Unit* unit = mi::units::distance(map.view.distanceUnits);
  const double factor = unit ? unit->factor : 1;
  const std::string units = unit ? " " + std::string(unit->name) : " m";
  auto zoom = [&](double metres) { return number(metres / factor) + units; };
  static const char* const kDisplay[] = {"off", "graphic", "global", "value"};
  const mi::LabelSettings& label = layer.label;
  static const char* const kVisibility[] = {"", "off", "zoom", "on"};
  return {
      {"display", layer.display >= 0 && layer.display <= 3 ? kDisplay[layer.display] : "?"},
      {"selectable", onOff(layer.selectable)},
      {"editable", onOff(layer.editable)},
      {"nodes", onOff(layer.nodes)},
      {"arrows", onOff(layer.arrows)},
      {"centroids", onOff(layer.centroids)},
      {"zoom layering", onOff(layer.zoomLayering)},
      {"zoom min", zoom(layer.zoomMin)},
      {"zoom max", zoom(layer.zoomMax)},
      {"label with", labelWith(layer)},
      {"label visibility",
       label.visibility >= 1 && label.visibility <= 3 ? kVisibility[label.visibility] : "?"},
      {"label zoom min", zoom(label.zoomMin)},
      {"label zoom max", zoom(label.zoomMax)},
      {"label auto", onOff(label.autoLabel)},
      {"label overlap", onOff(label.overlap)},
      {"label duplicates", onOff(label.duplicates)},
      {"label position", std::to_string(label.position)},
      {"label offset", std::to_string(label.offset)},
  };
}

// A visible item under the menu whose caption reads `caption` (its "&" marks left out).
const MenuItem* findByCaption(const MenuItem& menu, std::string_view caption) {
  for (const auto& child : menu.children()) {
    if (!child->visible()) continue;
    std::string shown = child->caption();
    std::erase(shown, '&');
    if (shown == caption) return child.get();
    if (const MenuItem* deeper = findByCaption(*child, caption)) return deeper;
  }
  return nullptr;
}

// A control that takes no input only because an in-place editor waits for the user (the
// innermost modal window, ended by a click elsewhere): a click on it ends the editor first.
bool heldOnlyByEditor(const Control& control) {
  return input::editingForm(&control.form()) && control.visible() && control.enabled() &&
         !platform::controls::headlessPopups().open();
}

// A control of the open windows by name ("OK", "Name(2)"): the active window's first. With
// pastEditor, one held back only by an in-place editor is taken too (a click ends the editor).
Control& requireControl(const std::string& word, bool pastEditor = false) {
  const auto [name, index] = controlName(word);
  Control* control = nullptr;
  if (Form* form = activeForm()) control = form->find(name, index);
  const auto& loaded = Forms::loaded();
  for (auto it = loaded.rbegin(); !control && it != loaded.rend(); ++it)
    control = (*it)->find(name, index);
  if (!control) throw CommandFailure{"no loaded window has a control " + word};
  if (!control->takesInput() && !(pastEditor && heldOnlyByEditor(*control)))
    throw CommandFailure{word + " takes no input (hidden, disabled or behind a modal window)"};
  return *control;
}

// A control the user's mouse or keys reach now; else the command fails, naming what holds
// the input: a popup menu, or a window that waits for the user before any other takes input.
template <typename C>
C& takingInput(C& control, const std::string& what) {
  if (control.takesInput()) return control;
  std::string why = "it is hidden or disabled";
  const auto& modal = Forms::modalStack();
  // A window held back only by an in-place editor takes the click: the editor ends first.
  if (heldOnlyByEditor(control)) return control;
  if (platform::controls::headlessPopups().open())
    why = "a popup menu is open";
  else if (!modal.empty() && modal.back() != &control.form())
    why = "the window " + modal.back()->name() + " waits for the user";
  throw CommandFailure{what + " takes no input: " + why};
}

platform::controls::TreeView& requireTree() {
  platform::controls::TreeView* tree = layerTree();
  if (!tree) throw CommandFailure{"no layer window with a tree is loaded"};
  return *tree;
}

FlexGrid& requireGrid() {
  FlexGrid* grid = layerGrid();
  if (!grid) throw CommandFailure{"no layer window is loaded"};
  return *grid;
}

std::pair<int32_t, int32_t> requireCell(const FlexGrid& grid, const Command& command) {
  const auto col = findColumn(grid, command.args[0]);
  if (!col) throw CommandFailure{"the grid has no column \"" + command.args[0] + "\""};
  const auto row = findRow(grid, command.args[1]);
  if (!row) throw CommandFailure{"the grid has no row \"" + command.args[1] + "\""};
  return {*row, *col};
}

}  // namespace

ScriptRunner::ScriptRunner(HostSession& session, Script script, std::ostream& out,
                           Screenshots* shots, size_t transcriptKept)
    : session_(session),
      script_(std::move(script)),
      out_(out),
      shots_(shots),
      transcriptKept_(transcriptKept) {}

std::vector<std::string> ScriptRunner::run() {
  // The launches a print lists are those of this script.
  platform::os::scriptedLauncher().take();
  if (session_.isMapX()) {
    mapxMark_ = standins::mapx::transcript().entries().size();
  } else {
    // What no print can show any more is not kept: the entries before the script, those
    // printed, and of a long run without a print all but the last ones.
    mi::Transcript& transcript = session_.mapInfo().transcript();
    transcriptMark_ = transcript.total();
    transcript.forgetThrough(transcriptMark_);
    transcript.keepLast(transcriptKept_);
  }
  bool starts = false, shoots = false;
  for (const Command& c : script_.commands) {
    starts = starts || c.verb == "start";
    shoots = shoots || c.verb == "screenshot";
  }
  autoShot_ = shots_ && !shoots;
  // A relative path answered to a file dialog names a file of the sample data.
  platform::os::scriptedDialogs().setDataFolder(TESSALY_SAMPLE_DIR);
  // Without a "start" line the program starts before the first command.
  if (!starts) queue(implicitStart_);
  for (const Command& c : script_.commands) queue(c);
  try {
    platform::headlessLoop().runActions();
  } catch (const platform::ModalWaitFailure& e) {
    failures_.push_back((current_ && current_->line ? script_.where(*current_) : script_.file) +
                        ": " + e.what());
  }
  return failures_;
}

void ScriptRunner::queue(const Command& command) {
  if (command.verb == "wait") {
    platform::headlessLoop().enqueueWait(std::stoll(command.args[0]));
    return;
  }
  platform::headlessLoop().enqueueAction(command.verb, [this, &command] {
    current_ = &command;
    if (autoShot_ && started_ && command.verb != "start") {
      autoShot_ = false;
      takeScreenshots({}, false);
    }
    runStep(command, [this, &command] { execute(command); });
  });
}

void ScriptRunner::runStep(const Command& command, const std::function<void()>& step) {
  try {
    step();
  } catch (const CommandFailure& f) {
    fail(command, f.what);
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const platform::Error& e) {
    fail(command, "error " + std::to_string(e.number()) + ": " + e.text());
  } catch (const std::exception& e) {
    fail(command, e.what());
  }
}

void ScriptRunner::pressMapInfoFrame(const Command& command, std::function<void()> act) {
  mi::Session& mapInfo = session_.mapInfo();
  // What MapInfo does may come after the step, once the program has done with the press: it
  // fails the step all the same.
  mapInfo.userPress(mapInfo.frameHandle(), [this, &command, act = std::move(act)] {
    runStep(command, act);
  });
}

void ScriptRunner::fail(const Command& command, const std::string& what) {
  const std::string where = command.line ? script_.where(command) : script_.file;
  failures_.push_back(where + ": " + command.verb + ": " + what);
}

// A path of the sample data in the lines written from "<data>/" on, so that a script reads
// the same wherever the build is.
std::vector<std::string> ScriptRunner::withDataFolderWritten(std::vector<std::string> lines) {
  const std::string data = TESSALY_SAMPLE_DIR;
  for (std::string& line : lines)
    for (size_t at = line.find(data); !data.empty() && at != std::string::npos;
         at = line.find(data, at + 6))
      line.replace(at, data.size(), "<data>");
  return lines;
}

void ScriptRunner::output(std::vector<std::string> lines) {
  for (const std::string& line : lines) out_ << line << '\n';
  out_.flush();
  printed_ = std::move(lines);
  checked_ = 0;
  printedAny_ = true;
}

void ScriptRunner::takeScreenshots(const std::string& name, bool asPrint) {
  // Without a folder no file is written, and an `expect` after it finds nothing.
  std::vector<std::string> files;
  if (shots_)
    for (const auto& png : shots_->take(name)) files.push_back(png.filename().string());
  if (asPrint) {
    output(std::move(files));
    return;
  }
  for (const std::string& file : files) out_ << file << '\n';
  out_.flush();
}

void ScriptRunner::execute(const Command& command) {
  const std::string& verb = command.verb;
  const auto& args = command.args;
  if (verb == "start") {
    started_ = true;
    const std::string answer = session_.startProgram();
    // A MapX host's answer is the script's to look at (`print answer`): "" is one of them.
    if (!session_.isMapX() && answer != "ok" && answer != "cancel")
      throw CommandFailure{"the program answered \"" + answer + "\""};
  } else if (verb == "click" || verb == "double-click" || verb == "right-click") {
    click(command);
  } else if (verb == "tree click" || verb == "tree double-click" || verb == "tree right-click") {
    treeClick(command);
  } else if (verb == "click header" || verb == "double-click header") {
    clickHeader(command);
  } else if (verb == "drag layer") {
    dragLayer(command);
  } else if (verb == "drag") {
    drag(command);
  } else if (verb == "press") {
    pressControl(command);
  } else if (verb == "pick") {
    pick(args[0]);
  } else if (verb == "activate") {
    // The user comes back to the layer window from MapInfo: it becomes the active window.
    Form* form = state.gLayerForm;
    if (!form || !form->loaded()) throw CommandFailure{"no layer window is loaded"};
    form->activate();
  } else if (verb == "dismiss") {
    auto& popups = platform::controls::headlessPopups();
    if (!popups.open()) throw CommandFailure{"no popup menu is open"};
    popups.dismiss();
  } else if (verb == "type") {
    Form* form = activeForm();
    Control* focused = form ? form->focusedControl() : nullptr;
    if (!focused) throw CommandFailure{"no control has the focus"};
    takingInput(*focused, focused->name() + ", the control with the focus,");
    if (!input::typeable(args[0]))
      throw CommandFailure{"the text holds a byte that starts no UTF-8 character, or a control "
                           "character no key types"};
    input::type(*focused, args[0]);
  } else if (verb == "key") {
    key(command);
  } else if (verb == "answer") {
    platform::os::scriptedDialogs().answer(args[0], args.size() > 1 ? args[1] : std::string());
  } else if (verb == "screenshot") {
    takeScreenshots(args.empty() ? std::string() : args[0], true);
  } else if (verb == "mapinfo resize") {
    mi::Session& mapInfo = session_.mapInfo();
    const int32_t left = std::stoi(args[0]), top = std::stoi(args[1]);
    // The far edges in 64 bits: a place and size near the limits would overflow.
    const int64_t right = int64_t{left} + std::stoi(args[2]);
    const int64_t bottom = int64_t{top} + std::stoi(args[3]);
    if (right > INT32_MAX || right < INT32_MIN || bottom > INT32_MAX || bottom < INT32_MIN)
      throw CommandFailure{"the rectangle lies beyond the screen's coordinates"};
    mapInfo.userMoveFrame({left, top, static_cast<int32_t>(right), static_cast<int32_t>(bottom)});
  } else if (verb == "mapinfo minimise") {
    session_.mapInfo().userSetFrameState(platform::os::WindowState::Minimised);
  } else if (verb == "mapinfo maximise") {
    session_.mapInfo().userSetFrameState(platform::os::WindowState::Maximised);
  } else if (verb == "mapinfo restore") {
    session_.mapInfo().userSetFrameState(platform::os::WindowState::Normal);
  } else if (verb == "mapinfo activate") {
    mi::Session& mapInfo = session_.mapInfo();
    const int32_t id = std::stoi(args[0]);
    if (!mapInfo.windows().find(id)) throw CommandFailure{"MapInfo has no window " + args[0]};
    mapInfo.windows().userActivate(id);
  } else if (verb == "mapinfo select") {
    mapInfoSelect(command);
  } else if (verb == "mapinfo do") {
    // The user runs a statement in MapInfo's MapBasic window. It stands for any change MapInfo
    // makes behind the program's back, at any moment, an open editor or list of the program's
    // included: it presses nothing.
    try {
      session_.mapInfo().doStatements(args[0]);
    } catch (const platform::Error& e) {
      throw CommandFailure{"MapInfo refused \"" + args[0] + "\": " + e.text()};
    }
  } else if (verb == "elsewhere") {
    // Another MapInfo opens the file of this session's table and runs the statements on it.
    const std::string file =
        session_.mapInfo().eval("TableInfo(" + args[0] + ", 19)");
    const std::string answer = runElsewhere(file, args[1]);
    if (answer != "ok") throw CommandFailure{"the other MapInfo answered: " + answer};
  } else if (verb == "mapinfo quit") {
    // The user quits MapInfo from its frame: it asks about each table with unsaved edits
    // first, and a Cancel keeps it running.
    pressMapInfoFrame(command, [this] {
      session_.mapInfo().quitAsked();
      platform::eventLoop().doEvents();
    });
  } else if (verb == "host refuse" || verb == "host accept") {
    hostRefusal(command);
  } else if (verb == "scroll") {
    FlexGrid& grid = takingInput(requireGrid(), "the grid");
    const int32_t row = std::stoi(args[0]);
    if (row < 1 || row >= grid.rows()) throw CommandFailure{"the grid has no row " + args[0]};
    // The scroll bar dragged until that row is on top, as far as the grid lets it go.
    grid.setTopRow(row);
  } else if (verb == "print grid") {
    output(withDataFolderWritten(gridLines(requireGrid())));
  } else if (verb == "print row") {
    const FlexGrid& grid = requireGrid();
    const auto row = findRow(grid, args[0]);
    if (!row) throw CommandFailure{"the grid has no row \"" + args[0] + "\""};
    output(withDataFolderWritten({rowText(grid, *row)}));
  } else if (verb == "print cell") {
    printCell(command);
  } else if (verb == "print windows") {
    printWindows();
  } else if (verb == "print launches") {
    printLaunches();
  } else if (verb == "print selection") {
    output(selectionLines(requireGrid()));
  } else if (verb == "print tree") {
    if (args.empty()) {
      output(treeLines(requireTree()));
    } else if (args[0] == "tags") {
      output(treeLines(requireTree(), TESSALY_SAMPLE_DIR));
    } else {
      throw CommandFailure{"print tree takes the word tags or nothing, not \"" + args[0] + "\""};
    }
  } else if (verb == "print transcript") {
    if (session_.isMapX())
      printMapXTranscript(command);
    else
      printTranscript(command);
  } else if (verb == "print layer") {
    if (session_.isMapX())
      printMapXLayer(command, false);
    else
      printLayer(command);
  } else if (verb == "print view") {
    if (!session_.isMapX()) throw CommandFailure{"only a MapX host has a view map"};
    printMapXLayer(command, true);
  } else if (verb == "print answer") {
    output({session_.lastAnswer()});
  } else if (verb == "print map") {
    printMap();
  } else if (verb == "map click" || verb == "map drag") {
    mapMouse(command);
  } else if (verb == "print control" || verb == "print menu" || verb == "print window" ||
             verb == "print text") {
    printForm(command);
  } else if (verb == "print messages") {
    printMessages();
  } else if (verb == "print log") {
    printLog();
  } else if (verb == "print eval") {
    if (session_.isMapX()) throw CommandFailure{"a MapX session has no MapInfo to ask"};
    try {
      output({session_.mapInfo().eval(args[0])});
    } catch (const platform::Error& e) {
      throw CommandFailure{"MapInfo refused \"" + args[0] + "\": " + e.what()};
    }
  } else if (verb == "expect" || verb == "expect end") {
    expect(command);
  }
}

namespace {

// The lines of a bounded history that came after `mark` (the count of lines seen so far),
// as far as the history still holds them; the mark moves to the end.
std::vector<std::string> linesSince(const std::vector<std::string>& lines, uint64_t total,
                                    uint64_t& mark) {
  if (mark > total) mark = 0;
  const uint64_t unseen = total - mark;
  const size_t from = unseen >= lines.size() ? 0 : lines.size() - static_cast<size_t>(unseen);
  mark = total;
  return {lines.begin() + static_cast<ptrdiff_t>(from), lines.end()};
}

}  // namespace

void ScriptRunner::printMessages() {
  if (session_.isMapX()) throw CommandFailure{"a MapX session has no Message window"};
  const mi::Session& mapInfo = session_.mapInfo();
  output(linesSince(mapInfo.messageLines(), mapInfo.messagesPrinted(), messagesPrinted_));
}

void ScriptRunner::printLog() {
  if (session_.isMapX()) throw CommandFailure{"a MapX session has no MapInfo log"};
  const mi::Session& mapInfo = session_.mapInfo();
  output(linesSince(mapInfo.logLines(), mapInfo.logWritten(), logPrinted_));
}

void ScriptRunner::click(const Command& command) {
  FlexGrid& grid = takingInput(requireGrid(), "the grid");
  const auto [row, col] = requireCell(grid, command);
  const auto point = cellPoint(grid, row, col);
  if (!point) throw CommandFailure{"the cell is hidden"};
  const int16_t shift = heldKeys(command, 2);
  const int16_t button = command.verb == "right-click" ? kRightButton : kLeftButton;
  // The program drops a click on a cell while a loader or an earlier click still holds the
  // grid; a click whose cell editor is still open holds it too, but a click on the grid ends
  // that editor first, and then acts, as on the display.
  if (button == kLeftButton && !tessaly::state.gGridReady && !input::editingForm(&grid.form()))
    throw CommandFailure{"the grid takes no click: the program is still at work on it"};
  const int times = command.verb == "double-click" ? 2 : 1;
  clickAt(grid, button, shift, point->x, point->y, times);
}

void ScriptRunner::mapInfoSelect(const Command& command) {
  mi::Session& mapInfo = session_.mapInfo();
  mi::Table* table = mapInfo.tables().find(command.args[0]);
  if (!table) throw CommandFailure{"MapInfo has no open table " + command.args[0]};
  std::vector<int32_t> rows;
  for (size_t k = 1; k < command.args.size(); ++k) {
    const std::string& word = command.args[k];
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos ||
        word.size() > 9)
      throw CommandFailure{"\"" + word + "\" is no row id"};
    rows.push_back(std::stoi(word));
  }
  mi::userSelect(mapInfo, *table, rows);
}

void ScriptRunner::clickHeader(const Command& command) {
  FlexGrid& grid = takingInput(requireGrid(), "the grid");
  const auto col = findColumn(grid, command.args[0]);
  if (!col) throw CommandFailure{"the grid has no column \"" + command.args[0] + "\""};
  const auto point = cellPoint(grid, 0, *col);
  if (!point) throw CommandFailure{"the column is hidden"};
  const int times = command.verb == "double-click header" ? 2 : 1;
  clickAt(grid, kLeftButton, 0, point->x, point->y, times);
}

void ScriptRunner::dragLayer(const Command& command) {
  FlexGrid& grid = takingInput(requireGrid(), "the grid");
  const auto order = findColumn(grid, "order");
  if (!order) throw CommandFailure{"the grid has no order column"};
  const auto from = findRow(grid, command.args[0]);
  if (!from) throw CommandFailure{"the grid has no row \"" + command.args[0] + "\""};
  const auto to = findRow(grid, command.args[2]);
  if (!to) throw CommandFailure{"the grid has no row \"" + command.args[2] + "\""};
  const auto start = cellPoint(grid, *from, *order);
  if (!start) throw CommandFailure{"the row \"" + command.args[0] + "\" is hidden"};
  input::press(grid, kLeftButton, 0, start->x, start->y);
  // Released in the upper part of the target's order cell: "Move ... to before" that row.
  auto end = cellPoint(grid, *to, *order);
  if (!end) {
    input::release(grid, kLeftButton, 0, start->x, start->y);
    throw CommandFailure{"the row \"" + command.args[2] + "\" is hidden"};
  }
  const int32_t y = grid.rowPos(*to) + grid.rowHeight(*to) / 4;
  input::moveTo(grid, kLeftButton, 0, end->x, y);
  input::release(grid, kLeftButton, 0, end->x, y);
}

void ScriptRunner::pick(const std::string& item) {
  auto& popups = platform::controls::headlessPopups();
  MenuItem* menu = popups.open();
  // Without a popup, the item of an open drop-down list on the window taking input.
  if (!menu) {
    Form* form = activeForm();
    Control* focused = form ? form->focusedControl() : nullptr;
    auto* list = dynamic_cast<platform::controls::ComboBox*>(focused);
    if (!list || !list->visible()) throw CommandFailure{"no popup menu or list is open"};
    // A path of the sample data may be written from "<data>/" on, as the prints write it.
    const std::string data = TESSALY_SAMPLE_DIR;
    const auto written = [&data](std::string text) {
      if (!data.empty() && text.starts_with(data)) text.replace(0, data.size(), "<data>");
      return text;
    };
    for (int32_t i = 0; i < list->listCount(); ++i)
      if (list->list(i) == item || written(list->list(i)) == item) return list->userPick(i);
    std::string shown;
    for (int32_t i = 0; i < list->listCount(); ++i)
      shown += " \"" + written(list->list(i)) + "\"";
    throw CommandFailure{"the list offers no item \"" + item + "\" (it shows" + shown + ")"};
  }
  const MenuItem* byCaption = findByCaption(*menu, item);
  if (popups.choose(byCaption ? byCaption->name() : item)) return;
  // An item the menu shows greyed is there, but the user cannot choose it.
  const MenuItem* shownItem = byCaption ? byCaption : menu->find(item);
  if (shownItem && shownItem != menu && shownItem->visible() && !shownItem->enabled())
    throw CommandFailure{"the item \"" + item + "\" of the popup menu " + menu->name() +
                         " is disabled"};
  std::string shown;
  for (const std::string& caption : popups.visibleCaptions())
    if (caption != "-") shown += " \"" + caption + "\"";
  throw CommandFailure{"the popup menu " + menu->name() + " offers no item \"" + item +
                       "\" (it shows" + shown + ")"};
}

void ScriptRunner::treeClick(const Command& command) {
  platform::controls::TreeView& tree = takingInput(requireTree(), "the tree");
  platform::controls::Node* node = findNode(tree, command.args[0]);
  if (!node) throw CommandFailure{"the tree has no node \"" + command.args[0] + "\""};
  const auto point = nodePoint(tree, *node);
  if (!point) throw CommandFailure{"the tree shows no row for \"" + command.args[0] + "\""};
  const int16_t shift = heldKeys(command, 1);
  const int16_t button = command.verb == "tree right-click" ? kRightButton : kLeftButton;
  const int times = command.verb == "tree double-click" ? 2 : 1;
  clickAt(tree, button, shift, point->x, point->y, times);
}

void ScriptRunner::drag(const Command& command) {
  Control& source = requireControl(command.args[0]);
  Control& target = requireControl(command.args[1]);
  const int32_t x = std::stoi(command.args[2]), y = std::stoi(command.args[3]);
  input::press(source, kLeftButton, 0, source.width() / 2, source.height() / 2);
  if (input::dragSource() != &source) {
    if (input::captured() == &source)
      input::release(source, kLeftButton, 0, source.width() / 2, source.height() / 2);
    throw CommandFailure{command.args[0] + " cannot be dragged"};
  }
  input::moveTo(target, kLeftButton, 0, x, y);
  input::release(target, kLeftButton, 0, x, y);
}

void ScriptRunner::pressControl(const Command& command) {
  // The press ends an open cell editor first and then acts, as a click elsewhere does.
  Control& control = requireControl(command.args[0], true);
  const int32_t x = control.width() / 2, y = control.height() / 2;
  input::press(control, kLeftButton, 0, x, y);
  if (input::captured() == &control) input::release(control, kLeftButton, 0, x, y);
}

void ScriptRunner::key(const Command& command) {
  std::string_view word = command.args[0];
  int16_t shift = 0;
  for (;;) {
    const size_t plus = word.find('+');
    if (plus == std::string_view::npos || plus + 1 == word.size()) break;
    shift |= modifierMask(word.substr(0, plus));
    word.remove_prefix(plus + 1);
  }
  Form* form = activeForm();
  Control* focused = form ? form->focusedControl() : nullptr;
  if (!focused) throw CommandFailure{"no control has the focus"};
  takingInput(*focused, focused->name() + ", the control with the focus,");
  for (const NamedKey& k : kKeys) {
    if (!platform::iequals(k.name, word)) continue;
    if (k.special)
      input::specialKey(*focused, k.code, shift);
    else
      input::key(*focused, k.code, shift);
    return;
  }
  if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
    input::key(*focused, static_cast<int16_t>(std::toupper(static_cast<unsigned char>(word[0]))),
               shift);
    return;
  }
  throw CommandFailure{"unknown key \"" + std::string(word) + "\""};
}

void ScriptRunner::printCell(const Command& command) {
  const FlexGrid& grid = requireGrid();
  const auto [row, col] = requireCell(grid, command);
  output({cellText(grid, row, col)});
}

void ScriptRunner::printTranscript(const Command& command) {
  mi::Transcript& transcript = session_.mapInfo().transcript();
  // Entries after the last print that the bound let go before this one.
  const uint64_t dropped = transcript.firstKept() > transcriptMark_ + 1
                               ? transcript.firstKept() - transcriptMark_ - 1
                               : 0;
  std::vector<std::string> lines;
  for (const mi::TranscriptEntry& entry : transcript.entries()) {
    if (entry.sequence <= transcriptMark_) continue;
    if (!command.args.empty() &&
        !platform::iequals(mi::channelName(entry.channel), command.args[0]))
      continue;
    lines.push_back(entryText(entry));
  }
  transcriptMark_ = transcript.total();
  transcript.forgetThrough(transcriptMark_);
  // A heading, so that the entries of two prints in a row read apart (either may have none);
  // `expect` checks the entries only.
  out_ << "# " << script_.where(command) << ": " << command.verb
       << (command.args.empty() ? "" : " " + command.args[0]) << ", " << lines.size()
       << (lines.size() == 1 ? " entry" : " entries");
  if (dropped > 0)
    out_ << " (" << dropped << " earlier " << (dropped == 1 ? "entry" : "entries")
         << " dropped: a script session keeps the last " << transcriptKept_ << ")";
  out_ << '\n';
  output(withDataFolderWritten(std::move(lines)));
}

// What the headless launcher was asked since the last print, a line each: "start", "hidden"
// or "shown" and the argument vector, or "open" and the document, tab-separated; the program's
// folder written as "<program folder>".
void ScriptRunner::printLaunches() {
  const std::string folder = platform::App::path().string();
  const auto shown = [&folder](const std::string& text) {
    return !folder.empty() && text.starts_with(folder + "/")
               ? "<program folder>" + text.substr(folder.size())
               : text;
  };
  std::vector<std::string> lines;
  for (const auto& launch : platform::os::scriptedLauncher().take()) {
    if (!launch.document.empty()) {
      lines.push_back("open\t" + shown(launch.document.string()));
      continue;
    }
    std::string line = launch.hide ? "start\thidden" : "start\tshown";
    for (const std::string& arg : launch.argv) line += "\t" + shown(arg);
    lines.push_back(std::move(line));
  }
  output(std::move(lines));
}

void ScriptRunner::printWindows() {
  mi::Windows& windows = session_.mapInfo().windows();
  std::vector<std::string> lines;
  for (const int32_t id : windows.zOrder()) {
    const mi::DocumentWindow* w = windows.find(id);
    if (!w) continue;
    lines.push_back(std::to_string(id) + "\t" + windowType(w->type) + "\t" + w->title());
  }
  output(std::move(lines));
}

void ScriptRunner::printLayer(const Command& command) {
  mi::Windows& windows = session_.mapInfo().windows();
  const mi::MapWindow* map = windows.findMap(state.gMapWin);
  if (!map) map = windows.topmostMap();
  if (!map) throw CommandFailure{"MapInfo has no map window"};
  const mi::Layer* layer = nullptr;
  // Layer 0 is the cosmetic layer, which the grid shows as well.
  for (int32_t k = 0; k <= map->layerCount() && !layer; ++k)
    if (map->layers[k].table && platform::iequals(map->layers[k].table->name(), command.args[0]))
      layer = &map->layers[k];
  if (!layer)
    throw CommandFailure{"map window " + std::to_string(map->id) + " has no layer \"" +
                         command.args[0] + "\""};
  std::vector<std::string> lines;
  for (const auto& [setting, value] : layerSettings(*map, *layer)) {
    if (command.args.size() > 1) {
      if (platform::iequals(setting, command.args[1])) lines.push_back(value);
    } else {
      lines.push_back(setting + "\t" + value);
    }
  }
  if (lines.empty()) throw CommandFailure{"no layer setting \"" + command.args[1] + "\""};
  output(std::move(lines));
}

void ScriptRunner::printForm(const Command& command) {
  const std::string& name = command.args[0];
  const auto& loaded = Forms::loaded();
  // The window taking input first, then the others from the last loaded.
  std::vector<Form*> forms;
  if (Form* active = activeForm()) forms.push_back(active);
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) forms.push_back(*it);
  if (command.verb == "print window") {
    for (Form* form : forms)
      if (platform::iequals(form->name(), name)) return output(windowLines(*form));
    throw CommandFailure{"no window " + name + " is loaded"};
  }
  if (command.verb == "print menu") {
    for (Form* form : forms)
      if (const MenuItem* menu = form->findItem(name)) return output(menuLines(*menu));
    throw CommandFailure{"no loaded window has a menu " + name};
  }
  const auto [control, index] = controlName(name);
  for (Form* form : forms)
    if (const Control* c = form->find(control, index))
      return output(command.verb == "print text" ? textLines(*c) : controlLines(*c));
  throw CommandFailure{"no loaded window has a control " + name};
}

namespace {

// The view map control of the open layer window: MapDisplay, shown for a MapX host.
platform::controls::MapControl& shownViewDisplay() {
  platform::controls::MapControl* display = nullptr;
  for (Form* form : Forms::loaded()) {
    auto* c = dynamic_cast<platform::controls::MapControl*>(form->find("MapDisplay"));
    if (c && c->visible()) display = c;
  }
  if (!display) throw CommandFailure{"no window shows a view map"};
  if (!Forms::takesInput(display->form()) && !heldOnlyByEditor(*display))
    throw CommandFailure{"the view map takes no input (behind a modal window)"};
  return *display;
}

std::shared_ptr<standins::mapx::MapObject> shownViewMap() {
  auto map = std::dynamic_pointer_cast<standins::mapx::MapObject>(shownViewDisplay().map());
  if (!map) throw CommandFailure{"the view map holds no map"};
  return map;
}

}  // namespace

// The mouse goes in where the display's widget passes it on: the control's mouse entry.
void ScriptRunner::mapMouse(const Command& command) {
  using platform::controls::MapMouse;
  const auto& display = shownViewDisplay();
  const auto map = shownViewMap();
  const auto& a = command.args;
  const double x1 = std::stod(a[0]), y1 = std::stod(a[1]);
  if (x1 < 0 || y1 < 0 || x1 >= map->pixelWidth() || y1 >= map->pixelHeight())
    throw CommandFailure{"the point lies outside the view map"};
  std::function<void()> act;
  if (command.verb == "map drag") {
    const double x2 = std::stod(a[2]), y2 = std::stod(a[3]);
    act = [&display, x1, y1, x2, y2] {
      display.mouse(MapMouse::Press, x1, y1, false);
      display.mouse(MapMouse::Drag, x2, y2, false);
      display.mouse(MapMouse::Release, x2, y2, false);
    };
  } else {
    act = [&display, x1, y1] {
      display.mouse(MapMouse::Press, x1, y1, false);
      display.mouse(MapMouse::Release, x1, y1, false);
    };
  }
  // A press on the view map ends an open cell editor first, as a press elsewhere in its window
  // does; the map acts once the editor has closed (a refused value keeps the editor open, and
  // the map does nothing).
  const Form* form = &display.form();
  if (!input::endEditingFormFirst(form, "the press on the view map", [form, act] {
        if (form->loaded()) act();
      }))
    act();
}

void ScriptRunner::printMap() {
  const auto map = shownViewMap();
  std::string unit = "?";
  for (const auto& u : platform::mapx::kDistanceUnits)
    if (u.code == map->mapUnit()) unit = u.name;
  output({"zoom\t" + number(map->zoom()),
          "center\t" + number(map->centerX()) + " " + number(map->centerY()),
          "unit\t" + unit, "tool\t" + map->cursor()});
}

void ScriptRunner::expect(const Command& command) {
  if (!printedAny_) throw CommandFailure{"nothing was printed before it"};
  const std::string got = checked_ < printed_.size() ? printed_[checked_] : std::string();
  const bool present = checked_ < printed_.size();
  ++checked_;
  const std::string& wanted = command.args[0];
  const bool atEnd = command.verb == "expect end";
  if (present && (atEnd ? got.size() >= wanted.size() &&
                              got.compare(got.size() - wanted.size(), wanted.size(), wanted) == 0
                        : got == wanted))
    return;
  failures_.push_back(
      script_.where(command) + ": expected " + (atEnd ? "a line ending " : "") + "\"" +
      escaped(command.args[0]) + "\", got " +
      (present ? "\"" + escaped(got) + "\""
               : "nothing (the print had " + std::to_string(printed_.size()) + " lines)"));
}

void ScriptRunner::printMapXTranscript(const Command& command) {
  if (!command.args.empty())
    throw CommandFailure{"a MapX host's transcript has no channels to choose"};
  const std::string map = session_.mapx().map()->name();
  const auto& entries = standins::mapx::transcript().entries();
  std::vector<std::string> lines;
  // The transcript may have been cleared since the last print.
  if (mapxMark_ > entries.size()) mapxMark_ = 0;
  for (size_t k = mapxMark_; k < entries.size(); ++k) {
    const std::string& path = entries[k].path;
    if (path == map || path.starts_with(map + ".")) lines.push_back(entries[k].text());
  }
  mapxMark_ = entries.size();
  out_ << "# " << script_.where(command) << ": " << command.verb << ", " << lines.size()
       << (lines.size() == 1 ? " entry" : " entries") << '\n';
  output(withDataFolderWritten(std::move(lines)));
}

void ScriptRunner::hostRefusal(const Command& command) {
  if (!session_.isMapX()) throw CommandFailure{"only a MapX session has a host's map"};
  const std::shared_ptr<standins::mapx::MapObject>& map = session_.mapx().map();
  if (!map) throw CommandFailure{"the host has no map"};
  if (command.verb == "host accept") {
    map->clearForcedFailures();
    return;
  }
  const std::string& layerName = command.args[0];
  try {
    map->layers()->item(std::string_view(layerName));
  } catch (const platform::Error&) {
    throw CommandFailure{"the host's map has no layer \"" + layerName + "\""};
  }
  // A member of the layer's labels or style is written with its part first.
  std::string member = command.args[1];
  std::string path = "\"" + layerName + "\")";
  for (const char* part : {"LabelProperties.", "Style."}) {
    if (member.size() > std::strlen(part) && platform::istartsWith(member, part)) {
      path += "." + std::string(part, std::strlen(part) - 1);
      member = member.substr(std::strlen(part));
    }
  }
  constexpr int32_t kReadOnlyLayer = 1005;
  map->forceFailure(member, path,
                    platform::Error(kReadOnlyLayer, "Layer " + layerName + " is read-only"));
}

void ScriptRunner::printMapXLayer(const Command& command, bool view) {
  std::shared_ptr<platform::mapx::Map> map;
  if (view) {
    Form* window = nullptr;
    for (Form* form : Forms::loaded())
      if (form->name() == "ztLayerControl") window = form;
    if (!window) throw CommandFailure{"the floating layer window is not loaded"};
    map = std::dynamic_pointer_cast<platform::mapx::Map>(
        window->control<platform::controls::MapControl>("MapDisplay").map());
    if (!map) throw CommandFailure{"the floating layer window shows no view map"};
  } else {
    map = session_.mapx().map();
  }
  std::shared_ptr<platform::mapx::Layer> layer;
  try {
    layer = map->layers()->item(std::string_view(command.args[0]));
  } catch (const platform::Error&) {
    throw CommandFailure{std::string(view ? "the view map" : "the host's map") +
                         " has no layer \"" + command.args[0] + "\""};
  }
  auto yesNo = [](bool b) { return std::string(b ? "True" : "False"); };
  // The layer's place in the list, 1 the top.
  int32_t position = 0;
  for (int32_t k = 1; k <= map->layers()->count() && !position; ++k)
    if (map->layers()->item(k) == layer) position = k;
  const auto labels = layer->labelProperties();
  const std::vector<std::pair<std::string, std::string>> settings = {
      {"Visible", yesNo(layer->visible())},
      {"Selectable", yesNo(layer->selectable())},
      {"Editable", yesNo(layer->editable())},
      {"ShowNodes", yesNo(layer->showNodes())},
      {"ShowLineDirection", yesNo(layer->showLineDirection())},
      {"ShowCentroids", yesNo(layer->showCentroids())},
      {"AutoLabel", yesNo(layer->autoLabel())},
      {"ZoomLayer", yesNo(layer->zoomLayer())},
      {"ZoomMin", number(layer->zoomMin())},
      {"ZoomMax", number(layer->zoomMax())},
      {"OverrideStyle", yesNo(layer->overrideStyle())},
      {"Position", std::to_string(position)},
      {"LabelProperties.Visible", labels ? yesNo(labels->visible()) : ""},
      {"LabelProperties.Position", labels ? std::to_string(labels->position()) : ""},
      {"LabelProperties.Overlap", labels ? yesNo(labels->overlap()) : ""},
      {"LabelProperties.Duplicate", labels ? yesNo(labels->duplicate()) : ""},
  };
  std::vector<std::string> lines;
  for (const auto& [setting, value] : settings) {
    if (command.args.size() > 1) {
      if (platform::iequals(setting, command.args[1])) lines.push_back(value);
    } else {
      lines.push_back(setting + "\t" + value);
    }
  }
  if (lines.empty()) throw CommandFailure{"no layer setting \"" + command.args[1] + "\""};
  output(std::move(lines));
}

}  // namespace tessaly::apps
