// The companion stand-in: globals, messages, the style pick, advice words and their gates, and
// the start of the program.
#include "standins/companion/companion.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/event_loop.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/maps.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/windows.h"

namespace standins::companion {
namespace {

namespace os = platform::os;
using mapinfo::Channel;
using mapinfo::Origin;
using mapinfo::Outcome;
using mapinfo::Type;
using mapinfo::Value;

// Style kinds of "Dialog <n> <clause>".
constexpr int32_t kRegionStyle = 0;
constexpr int32_t kLineStyle = 1;
constexpr int32_t kSymbolStyle = 2;
// Codes 3 and 4 have no entry, so a request for them falls to the Cancel answer in pickStyle.
constexpr int32_t kTextStyle = 5;

// Ties a dialog code to the value type its clause must evaluate to and to the dialog's title.
struct StyleKind {
  int32_t code;
  Type type;
  std::string_view title;
};

constexpr StyleKind kStyleKinds[] = {{kRegionStyle, Type::Brush, "Region Style"},
                                     {kLineStyle, Type::Pen, "Line Style"},
                                     {kSymbolStyle, Type::Symbol, "Symbol Style"},
                                     {kTextStyle, Type::Font, "Text Style"}};

// Returns a pointer into the static table, valid for the program's whole run, or nullptr for any
// unlisted code, among them the -1 that styleDialog passes when the request has no usable number.
const StyleKind* styleKind(int32_t code) {
  for (const StyleKind& k : kStyleKinds)
    if (k.code == code) return &k;
  return nullptr;
}

// A clause as a style value of the kind's type, or nothing. A line clause may begin with
// "Line" in place of "Pen".
std::optional<Value> styleValue(mapinfo::Interpreter& in, const StyleKind& kind,
                                std::string_view clause) {
  std::string text(platform::trim(clause));
  // The four letters are swapped for "Pen", so "Line (2,2,0)" is evaluated as "Pen (2,2,0)".
  if (kind.type == Type::Pen && platform::istartsWith(text, "Line")) text = "Pen" + text.substr(4);
  // An empty or all-blank clause is never evaluated, so the dialog then shows the type's initial
  // value.
  if (text.empty()) return std::nullopt;
  try {
    Value v = in.evalValue(text);
    // A value of another type, such as a brush clause sent to the line dialog, is refused just
    // like text that does not evaluate.
    if (v.is(kind.type)) return v;
  } catch (const platform::Error&) {
    // Not a clause of any kind.
  }
  return std::nullopt;
}

}  // namespace

Companion::Companion(mapinfo::Session& session, Options options)
    : session_(session), options_(options) {
  // Defined at construction, so MBGlobals.Item finds each of them by name before any message has
  // arrived; an unassigned one reads as 0 through integerGlobal.
  globals_.define("hwnd", Type::Integer);
  globals_.define("gcmdprocess", Type::Integer);
  globals_.define("gVQ_on_top", Type::Integer);
  globals_.define("gvqMinimised", Type::Integer);
  globals_.define("VQadvice", Type::String);
  globals_.define("VQactive", Type::String);
  globals_.define("currstyle", Type::String);

  os::WindowManager& wm = os::windowManager();
  // Seeded from the frame as it is now, so the first state change can tell a restore from a
  // minimised state.
  if (const os::WindowRecord* frame = wm.find(session_.frameHandle())) frameState_ = frame->state;
  // The observer captures this; it is removed in the destructor, or in onFrameChange when the
  // frame is destroyed, which also zeroes the id.
  frameObserver_ = wm.addObserver([this](const os::WindowChange& c) { onFrameChange(c); });
}

Companion::~Companion() {
  os::WindowManager& wm = os::windowManager();
  // After a window-manager reset the frame and the observer are both forgotten already.
  if (frameObserver_ && wm.exists(session_.frameHandle())) wm.removeObserver(frameObserver_);
}

// ---------------------------------------------------------------------------------------------
// Globals and the record.

int32_t Companion::integerGlobal(std::string_view name) const {
  const mapinfo::Variable* var = globals_.find(name);
  // A missing global reads as 0; the stored number is truncated toward zero by the cast.
  return var ? static_cast<int32_t>(var->value.number()) : 0;
}

void Companion::setGlobal(std::string_view name, std::string value) {
  globals_.assign(name, Value(std::move(value)));
}

void Companion::record(std::string text, std::string answer) {
  session_.transcript().add(Origin::companion(), Channel::Companion, text, Outcome::Done,
                            std::move(answer));
}

void Companion::recordFailure(std::string text, std::string why) {
  mapinfo::TranscriptEntry& e =
      session_.transcript().add(Origin::companion(), Channel::Companion, text, Outcome::Failed);
  e.errorText = std::move(why);
}

void Companion::post(std::string description, std::function<void(Companion&)> step) {
  std::weak_ptr<Companion> weak = weak_from_this();
  // The step runs later on the event loop, never inside the caller; holding only a weak pointer
  // makes a step that was queued before the companion was unloaded do nothing.
  platform::eventLoop().post("companion: " + description, [weak, step = std::move(step)] {
    if (std::shared_ptr<Companion> self = weak.lock()) step(*self);
  });
}

// ---------------------------------------------------------------------------------------------
// Messages.

// A message's word is matched without regard to case or the blanks around a bare word; what
// follows the word and its one blank is taken as it stands: a folder or a table name may end in
// a blank.
void Companion::message(std::string_view text) {
  if (unreachable_) mapinfo::errors::callRejected();
  // The trimmed text serves the whole-word matches; argumentOf works on the text as sent.
  const std::string_view m = platform::trim(text);
  // The argument after a word and its blank, from the message as sent.
  const auto argumentOf = [text](std::string_view word) -> std::optional<std::string> {
    // Only leading blanks are skipped: "  Setdir D:\maps " yields "D:\maps ". The word carries its
    // blank, so a bare "Setdir" matches nothing and is a user's message.
    const size_t lead = text.find_first_not_of(" \t\r\n");
    if (lead == std::string_view::npos) return std::nullopt;
    const std::string_view from = text.substr(lead);
    if (!platform::istartsWith(from, word)) return std::nullopt;
    return std::string(from.substr(word.size()));
  };
  if (platform::iequals(m, "selhandler off")) {
    selectionHandler_ = false;
  } else if (platform::iequals(m, "selhandler on")) {
    selectionHandler_ = true;
  } else if (const std::optional<std::string> table = argumentOf("drop table ")) {
    // The statement's own transcript entry keeps its error; the program hears nothing.
    try {
      // The table name goes in as it stands, unquoted.
      session_.doStatements("Drop Table " + *table, Origin::companion());
    } catch (const platform::Error&) {
    }
  } else if (const std::optional<std::string> request = argumentOf("Dialog ")) {
    styleDialog(*request);
  } else if (platform::iequals(m, "active")) {
    // The conditional binds looser than ||, so either flag answers "busy".
    setGlobal("VQactive", busy_ || styleDialogOpen_ ? "busy" : "active");
  } else if (const std::optional<std::string> folder = argumentOf("Setdir ")) {
    if (!session_.setCurrentFolder(*folder))
      recordFailure("Setdir " + *folder, "not a folder; MapInfo's current folder is unchanged");
  } else if (platform::iequals(m, "BuildCat")) {
    // BuildCat only queues the catalog, so the program's Do returns first; remap, by contrast,
    // runs inside the Do call.
    post("BuildCat", [](Companion& c) { c.buildCatalog(); });
  } else if (platform::iequals(m, "remap")) {
    remap();
  }
  // Anything else is a user's message: the App.Do entry records it, nothing else happens.
}

// "Dialog <n> <clause>": n the digits, the clause after one blank. The pick and the answer come
// later, each as a posted event.
void Companion::styleDialog(std::string_view request) {
  // For "2 Symbol (35,0,12)": one digit, kind 2, and the clause starts after the blank at index 1,
  // giving "Symbol (35,0,12)".
  size_t digits = 0;
  while (digits < request.size() && std::isdigit(static_cast<unsigned char>(request[digits])))
    ++digits;
  int32_t kind = -1;
  // At most eight digits keep std::stoi within int32_t; no digits or more than eight leave kind at
  // -1, which pickStyle answers as Cancel.
  if (digits > 0 && digits < 9) kind = std::stoi(std::string(request.substr(0, digits)));
  std::string clause(request.substr(std::min(digits + 1, request.size())));
  post("style pick",
       [kind, clause = std::move(clause)](Companion& c) { c.pickStyle(kind, clause); });
}

void Companion::pickStyle(int32_t code, std::string preset) {
  std::string answer;  // "" after Cancel
  if (const StyleKind* kind = styleKind(code)) {
    mapinfo::Interpreter& in = session_.interpreter();
    const std::optional<Value> presetValue = styleValue(in, *kind, preset);
    // The dialog opens on the preset when it is a valid clause of the kind's type, otherwise on
    // that type's initial value.
    const std::string shown =
        presetValue ? presetValue->text() : mapinfo::initialValue(kind->type).text();
    std::optional<std::string> picked;
    // While the modal dialog is up, an "active" message answers "busy"; the catch clears the flag
    // before rethrowing so that a failed wait does not leave it set.
    styleDialogOpen_ = true;
    try {
      picked = session_.showDialog(Origin::companion(), "style", kind->title, shown, {},
                                   [&in, kind](const std::string& text) {
                                     // The validator returns an empty string to accept a text, or
                                     // the message shown for text that is no clause of this kind.
                                     return styleValue(in, *kind, text)
                                                ? std::string()
                                                : "\"" + text + "\" is no " +
                                                      std::string(kind->title) + " clause.";
                                   });
    } catch (...) {
      styleDialogOpen_ = false;
      throw;
    }
    styleDialogOpen_ = false;
    // An empty optional means Cancel, and the answer stays "".
    if (picked) {
      const std::optional<Value> value = styleValue(in, *kind, *picked);
      // A scripted answer that does not evaluate to this kind's type fails the modal wait instead
      // of being stored.
      if (!value)
        throw platform::ModalWaitFailure("the scripted answer \"" + *picked + "\" is no " +
                                         std::string(kind->title) + " clause");
      // The stored answer is the value's own text, not the text that was typed.
      answer = value->text();
    }
  } else {
    recordFailure("Dialog " + std::to_string(code),
                  "no style dialog of that kind; answered as Cancel");
  }
  // The style answer is written in the same posted step as VQadvice, so the program finds
  // currstyle and the advice word set together when the button runs.
  advise(Advice::Style, "style", kAdviceButton,
         [answer](Companion& c) { c.setGlobal("currstyle", answer); });
}

// ---------------------------------------------------------------------------------------------
// The table catalog and the optimal layer order.

namespace {

// A MapBasic string literal of any text: quotes doubled, and each control character (a line
// break among them), which cannot stand inside a literal, joined in as Chr$(n).
std::string quotedText(std::string_view s) {
  // For a"b followed by a line break the result is "a""b" + Chr$(10) + "": the quote is doubled,
  // the break is joined in as Chr$(10), and the tab is kept as a literal character.
  std::string out = "\"";
  for (char c : s) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 && c != '\t') {
      out += "\" + Chr$(" + std::to_string(code) + ") + \"";
      continue;
    }
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// The rows are gathered before vqTableClass is closed and created again.
struct CatalogRow {
  std::string name, path;
  mapinfo::TableProfile profile;
};

}  // namespace

void Companion::buildCatalog() {
  std::optional<mapinfo::Session::Call> call;
  try {
    call.emplace(session_, Channel::Companion, Origin::companion(), "BuildCat");
  } catch (const platform::Error&) {
    return;  // MapInfo gone or the call refused: recorded by the call
  }
  try {
    // Every open table but the companion's own, the program's working tables and queries.
    std::vector<CatalogRow> rows;
    // Names beginning with "~", query tables and vqTableClass itself are passed over, so the
    // catalog never lists itself.
    for (mapinfo::Table* t : session_.tables().listed()) {
      if (platform::istartsWith(t->name(), "~") || t->kind() == mapinfo::Table::Kind::Query ||
          platform::iequals(t->name(), "vqTableClass"))
        continue;
      session_.print("Cataloguing " + t->name());
      rows.push_back({t->name(), t->path(), mapinfo::profileTable(*t, true)});
    }
    const Origin origin = Origin::companion();
    // An open vqTableClass is closed before Create Table makes a table under that name again.
    if (session_.tables().find("vqTableClass"))
      session_.doStatements("Close Table vqTableClass", origin);
    // The file goes in the program folder from the configuration, or in MapInfo's current folder
    // when that is empty.
    std::filesystem::path folder = session_.config().programFolder;
    if (folder.empty()) folder = session_.currentFolder();
    session_.doStatements(
        "Create Table vqTableClass (Tablename Char(31), Tablepath Char(254), ObjectType "
        "Char(10), OrideStyle Char(61), ObjStyle Char(61), Geomcontig Char(1), GeomAvgSize "
        "Float) File " +
            quotedText((folder / "vqTableClass.tab").string()),
        origin);
    // A row MapInfo refuses is passed over and named in the Message window; the others are
    // written and committed.
    size_t skipped = 0;
    for (const CatalogRow& r : rows) {
      std::string size;
      // The average size goes in as a number literal; every other column is quoted by quotedText.
      mapinfo::appendNumber(size, r.profile.averageSize);
      try {
        session_.doStatements(
            "Insert Into vqTableClass (Tablename, Tablepath, ObjectType, OrideStyle, ObjStyle, "
            "Geomcontig, GeomAvgSize) Values (" +
                quotedText(r.name) + ", " + quotedText(r.path) + ", " +
                quotedText(r.profile.objectType) + ", " + quotedText(r.profile.overrideStyle) +
                ", " + quotedText(r.profile.objectStyle) + ", " +
                quotedText(r.profile.coverage ? "T" : "F") + ", " + size + ")",
            origin);
      } catch (const platform::Error& e) {
        ++skipped;
        session_.print("Not catalogued: " + r.name + " (" + r.path + "): " + e.text());
      }
    }
    // An error from Close, Create or Commit reaches the outer catch and fails the whole call; a
    // refused row only counts as skipped.
    session_.doStatements("Commit Table vqTableClass", origin);
    // With five rows and one refused row, this prints "Catalogued 4 tables" and notes "1 table
    // could not be catalogued".
    session_.print("Catalogued " + std::to_string(rows.size() - skipped) + " tables");
    if (skipped > 0)
      session_.note(std::to_string(skipped) + (skipped == 1 ? " table" : " tables") +
                    " could not be catalogued: see the Message window");
    call->done();
  } catch (const platform::Error& e) {
    call->failed(e);
  }
}

void Companion::remap() {
  mapinfo::Windows& windows = session_.windows();
  // The front window counts only when it is a map; with no map window at all, nothing happens.
  mapinfo::MapWindow* map = windows.findMap(windows.frontId());
  if (!map) map = windows.topmostMap();
  if (!map) return;
  const std::vector<int32_t> order = mapinfo::optimalOrder(*map);
  bool changed = false;
  std::string list;
  for (size_t k = 0; k < order.size(); ++k) {
    // The order is compared with the identity 1..n: {2,1,3} gives "Set Map Window <id> Order
    // 2,1,3", while {1,2,3} sends no statement.
    changed = changed || order[k] != static_cast<int32_t>(k + 1);
    list += (k ? "," : "") + std::to_string(order[k]);
  }
  if (!changed) return;
  try {
    session_.doStatements("Set Map Window " + std::to_string(map->id) + " Order " + list,
                          Origin::companion());
  } catch (const platform::Error&) {
    // The statement's own entry keeps its error.
  }
}

// ---------------------------------------------------------------------------------------------
// Advice.

void Companion::advise(Advice advice, std::string word, int32_t button,
                       std::function<void(Companion&)> before) {
  // When the TessalyX build was started, only these four advices get through the gate; any other
  // is recorded as dropped.
  const bool knownToX = advice == Advice::Resize || advice == Advice::Style ||
                        advice == Advice::ExitVq || advice == Advice::ExitMapInfo;
  if (startedX_ && !knownToX) return holdBack(word, "TessalyX knows no such advice");
  // The advice is recorded when it is raised, but delivered later in one posted step.
  record("advice " + word + " (button " + std::to_string(button) + ")");
  post("advice " + word, [word, button, before = std::move(before)](Companion& c) {
    // MapInfo's state is checked at delivery time, because it may be gone by the time the queued
    // step runs.
    if (c.session_.gone()) return c.recordFailure("advice " + word, "MapInfo is gone");
    if (before) before(c);
    c.setGlobal("VQadvice", word);
    c.session_.deliverButton(button);
  });
}

void Companion::holdBack(std::string_view word, std::string_view why) {
  session_.transcript().add(Origin::companion(), Channel::Companion, "advice " + std::string(word),
                            Outcome::Dropped, std::string(why));
}

// Unlike advise, there is no gate, no build check and no check that MapInfo is still there.
void Companion::raiseAdvice(std::string word, int32_t button) {
  record("advice " + word + " (button " + std::to_string(button) + ")");
  post("advice " + word, [word, button](Companion& c) {
    c.setGlobal("VQadvice", word);
    c.session_.deliverButton(button);
  });
}

void Companion::onFrameChange(const os::WindowChange& change) {
  if (change.handle != session_.frameHandle()) return;
  if (change.destroyed) {
    os::windowManager().removeObserver(frameObserver_);
    frameObserver_ = 0;
    return;
  }
  // Changes that do not move, resize or change the state of the frame raise no advice.
  if (!change.moved && !change.resized && !change.stateChanged) return;
  const os::WindowRecord* frame = os::windowManager().find(change.handle);
  if (!frame) return;
  // A restore is a state change away from Minimised: with the frame stored as Minimised and now
  // Normal, the advice is "restore" only when gvqMinimised is 1, otherwise "resize".
  const bool restored = change.stateChanged && frameState_ == os::WindowState::Minimised &&
                        frame->state != os::WindowState::Minimised;
  // Updated on every change, so the next state change compares against the current state.
  frameState_ = frame->state;
  if (restored && integerGlobal("gvqMinimised") == 1)
    advise(Advice::Restore, "restore", kAdviceButton);
  else
    advise(Advice::Resize, "resize", kAdviceButton);
}

void Companion::windowClosed(int32_t id, bool insideOuterParent) {
  const std::string word = "close " + std::to_string(id);
  // The outer-parent gate is checked before gcmdprocess, so it is the reason recorded when both
  // apply.
  if (insideOuterParent) return holdBack(word, "a window inside an outside parent");
  if (integerGlobal("gcmdprocess") != 0) return holdBack(word, "gcmdprocess is 1");
  advise(Advice::Close, word, kAdviceButton);
}

void Companion::windowFronted(int32_t id, bool insideOuterParent) {
  const std::string word = "focus " + std::to_string(id);
  if (insideOuterParent) return holdBack(word, "a window inside an outside parent");
  if (integerGlobal("gcmdprocess") != 0) return holdBack(word, "gcmdprocess is 1");
  advise(Advice::Focus, word, kAdviceButton);
}

void Companion::selectionChanged(int32_t frontWindowId) {
  const std::string word = "sel " + std::to_string(frontWindowId);
  // "selhandler off" holds back every selection advice until "selhandler on" is received.
  if (!selectionHandler_) return holdBack(word, "the selection handler is off");
  if (integerGlobal("gcmdprocess") != 0) return holdBack(word, "gcmdprocess is 1");
  advise(Advice::Sel, word, kAdviceButton);
}

void Companion::mapInfoClosing() {
  advise(Advice::ExitMapInfo, "exit mapinfo", kAdviceButton);
}

void Companion::closeLayerWindow() {
  // The user's action is recorded before the advice it raises.
  session_.transcript().add(Origin::test(), Channel::UserAction,
                            "close the layer window from the companion's menu", Outcome::Done);
  advise(Advice::ExitVq, "exit vq", kAdviceButton);
}

void Companion::end() {
  session_.transcript().add(Origin::test(), Channel::UserAction, "end the companion",
                            Outcome::Done);
  // It leaves MBApplications only once the program has read VQadvice.
  advise(Advice::ExitVq, "exit vq", kEndButton);
  // Posted after the advice, so the unload is queued behind that advice's delivery.
  post("end", [](Companion& c) { c.session_.unloadProgram(&c); });
}

// ---------------------------------------------------------------------------------------------
// Start of the program.

void Companion::startProgram() {
  const bool x = options_.target == Options::Target::TessalyX;
  const std::string progId = x ? "TessalyX.ztLayer" : "Tessaly.ztLayer";
  const uint64_t entry = session_.transcript().open(Origin::companion(), Channel::Companion,
                                                    "RunMapInfoLayer " + progId);
  // Set before the call, because the call blocks until the window closes, and the gates in advise
  // must already apply to the advices raised meanwhile.
  startedX_ = x;
  try {
    platform::ObjectRef layer = platform::createObject(progId);
    lastStartAnswer_ = layer->call("RunMapInfoLayer").toString();
    session_.transcript().done(entry, lastStartAnswer_);
  } catch (const platform::Error& e) {
    // On failure the recorded answer is the error text.
    lastStartAnswer_ = e.text();
    session_.transcript().failed(entry, e.number(), e.text());
  }
}

// ---------------------------------------------------------------------------------------------

mapinfo::ProgramFactory program(Options options) {
  // Each session gets its own Companion; it must be held by a shared_ptr, because post relies on
  // weak_from_this.
  return [options](mapinfo::Session& session) -> std::shared_ptr<mapinfo::ResidentProgram> {
    return std::make_shared<Companion>(session, options);
  };
}

mapinfo::SessionConfig defaultConfig(Options options) {
  mapinfo::SessionConfig config;
  config.companion = program(options);
  config.companionName = std::string(kName);
  return config;
}

std::shared_ptr<Companion> find(const mapinfo::Session& session) {
  // Returns the first loaded program that is a Companion.
  for (size_t k = 0; k < session.programCount(); ++k)
    if (auto c = std::dynamic_pointer_cast<Companion>(session.program(k))) return c;
  return nullptr;
}

}  // namespace standins::companion
