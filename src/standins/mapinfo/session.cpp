// The session: MapInfo's frame in the window manager, calls with their transcript entries and
// test controls, the posting of callbacks, windows and pads, settings, dialogs, resident
// applications and user actions.
#include "standins/mapinfo/session.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/event_loop.h"
#include "platform/mapinfo.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/geometry_faults.h"
#include "standins/mapinfo/query_parts.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/units.h"
#include "standins/mapinfo/windows.h"
#include "standins/mapinfo/workspaces.h"

namespace standins::mapinfo {
namespace {

namespace os = platform::os;

// MapInfo's frame at start, screen pixels.
constexpr os::Rect kFrameRect{80, 40, 1360, 1000};

// What MapInfo passes to a button's OLE method: the id in the ninth field.
std::string buttonMessage(int32_t id) {
  // The id is appended after "MI:" and eight commas, so it lands in the ninth comma-separated
  // field; id 7 gives "MI:,,,,,,,,7".
  return "MI:,,,,,,,," + std::to_string(id);
}

// A linear scan keeps the vector free of duplicates and in first-insertion order; a second note of
// the same id changes nothing.
void addUnique(std::vector<int32_t>& ids, int32_t id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// Room for one more line in a window's or the log's bounded history.
void keepLastLines(std::vector<std::string>& lines) {
  // Nothing is trimmed until the history holds 2 * kLinesKept lines; then all but the last
  // kLinesKept go at once. With kLinesKept 1000, the 2000th line triggers the trim to 1000, and
  // the caller's push makes 1001, so a history never exceeds 2000 lines.
  if (lines.size() < 2 * Session::kLinesKept) return;
  lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(Session::kLinesKept));
}

// Raised by destroyPad when no pad matches the name, under the window error code.
[[noreturn]] void noPad(std::string_view name) {
  throw platform::Error(errors::kWindow, "ButtonPad " + std::string(name) + " does not exist.");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and end.

Session::Session(SessionConfig config)
    : config_(std::move(config)), nextWindowId_(config_.firstWindowId) {
  // The error_code overload keeps a failing current_path from throwing; on failure it yields an
  // empty path.
  std::error_code ec;
  currentFolder_ =
      config_.startFolder.empty() ? std::filesystem::current_path(ec) : config_.startFolder;
  // The order of this list is the order in which open utility windows appear in allWindowIds and
  // in negative WindowID positions.
  utilities_ = {{kMessageWindow, "Message", config_.messageOpenAtStart},
                {kRulerWindow, "Ruler", false},
                {kInfoWindow, "Info", config_.infoOpenAtStart},
                {kLegendWindow, "Legend", false},
                {kStatisticsWindow, "Statistics", false}};

  // The frame is made sizable with a status bar before the document area is laid out, so the first
  // layout already subtracts the status bar's height.
  os::WindowManager& wm = os::windowManager();
  frame_ = wm.create(os::WindowKind::MapInfoFrame, "MapInfo", kFrameRect);
  os::WindowRecord* frame = wm.findMutable(frame_);
  frame->sizable = true;
  frame->statusBar = true;
  // The document area is a child of the frame; its rect is set by layoutDocumentArea from the
  // frame's size, both before and after the frame is shown.
  documentArea_ = wm.create(os::WindowKind::DocumentArea, "", {}, frame_);
  layoutDocumentArea();
  wm.setVisible(documentArea_, true);
  wm.setVisible(frame_, true);
  // The observer sees every window change but acts only on the frame's. When the frame is
  // destroyed it removes itself and zeroes frameObserver_, so the destructor and setGone do not
  // try to remove it a second time. Resizes and state changes re-run the layout.
  frameObserver_ = wm.addObserver([this](const os::WindowChange& c) {
    if (c.handle != frame_) return;
    if (c.destroyed) {
      os::windowManager().removeObserver(frameObserver_);
      frameObserver_ = 0;
    } else if (c.resized || c.stateChanged) {
      layoutDocumentArea();
    }
  });

  // GDAL's messages go to the session log, and the interpreter's Print goes to the Message window.
  // Both lambdas capture this, which is why the destructor clears the GDAL sink first.
  installGdalMessages();
  setGdalMessageSink([this](const std::string& line) { log(line); });
  interp_.hooks().print = [this](std::string line) { print(std::move(line)); };
  registerStatements();
  installParts();

  // The automation object is created once the parts exist. It is registered only when the
  // configuration says MapInfo is running. The companion is loaded last, with a session already
  // complete.
  app_ = std::make_shared<MapInfoApplication>(*this);
  if (config_.registered) registerActive();
  if (config_.companion) loadProgram(config_.companionName, config_.companion(*this));
}

// Clearing the sink first stops GDAL output during teardown from reaching log() on a session being
// destroyed.
Session::~Session() {
  setGdalMessageSink(nullptr);
  // The programs first: the companion stops listening to the frame.
  std::vector<LoadedProgram> programs;
  // Swapping first leaves programs_ empty while the programs are destroyed. Any program that calls
  // unloadProgram or forEachProgram from its destructor then sees an empty list, not one being
  // cleared.
  programs.swap(programs_);
  programs.clear();
  // The windows before MapInfo's frame, which holds their records; the parts the selection
  // source keeps alive before the tables they work on.
  windows_.reset();
  // The selection source may hold parts that refer to tables, so it is dropped here, before the
  // tables_ member is destroyed.
  selectionSource_ = nullptr;
  os::WindowManager& wm = os::windowManager();
  // After a window-manager reset the frame and the observer are both forgotten already.
  if (frameObserver_ && wm.exists(frame_)) wm.removeObserver(frameObserver_);
  frameObserver_ = 0;
  // Registration is revoked before the application object is detached from the session. app_ may
  // be held elsewhere and outlive it. The frame goes last.
  revokeActive();
  app_->detach();
  wm.destroy(frame_);
}

// Tables come first, because Windows is built on them. The session's own Windows then becomes the
// document-window set, replacing noDocuments_, until setDocumentWindows substitutes another.
void Session::installParts() {
  tables_ = std::make_unique<Tables>();
  tables_->setCurrentFolder(currentFolder_.string());
  if (!config_.tempRoot.empty()) tables_->setTempRoot(config_.tempRoot.string());
  tables_->setNameLimit(config_.tableNameLimit);
  // Tables learn the session's layout units only while the session coordinate system is a Layout
  // one; otherwise they get an empty string.
  tables_->setSessionLayoutUnits([this] {
    return coordSys_.kind == SessionCoordSys::Kind::Layout ? coordSys_.units : std::string();
  });
  registerTableStatements(interp_, *tables_);
  // The save question offers "save" and "discard" with "save" preset. A cancelled dialog answers
  // nullopt, which quitAsked treats as Cancel.
  tables_->setSaveQuestion([this](const Table& t) {
    return showDialog(Origin::mapInfo(), "save before close",
                      "Do you want to save the changes to " + t.name() + "?", "save",
                      {"save", "discard"});
  });
  tables_->setNoticeListener([this](const std::string& text) { print(text); });
  tables_->setLocateQuestion([this](const std::string& file) {
    return showDialog(Origin::mapInfo(), "locate file", "Locate " + file, file);
  });

  windows_ = std::make_unique<Windows>(*this, *tables_);
  ownDocuments_ = windows_.get();
  documents_ = ownDocuments_;
  registerWindowStatements(*this);
  registerApplicationStatements(*this);

  // SQL, the selection, objects and metadata.
  registerQueryParts(*this);
}

// The edition picks the ProgID: Professional registers under the application ProgID, Runtime under
// the runtime one.
void Session::registerActive() {
  const std::string_view progId = config_.edition == SessionConfig::Edition::Professional
                                      ? platform::mapinfo::kApplicationProgId
                                      : platform::mapinfo::kRuntimeProgId;
  platform::registerActiveObject(progId, app_);
}

// Both ProgIDs are checked, whatever the edition. An entry is revoked only when it holds this
// session's app_, so another session's registration is left in place. getObject raising
// platform::Error for an unregistered ProgID is swallowed.
void Session::revokeActive() {
  for (std::string_view progId :
       {platform::mapinfo::kApplicationProgId, platform::mapinfo::kRuntimeProgId}) {
    try {
      if (platform::getObject(progId) == app_) platform::revokeActiveObject(progId);
    } catch (const platform::Error&) {
      // Not registered.
    }
  }
}

// The fault is pinned to an absolute call count. With 10 program calls made and nth 1, at becomes
// 11, and the next program call, which makes the counter 11, is the one that fails.
void Session::failProgramCall(int64_t nth, int32_t code, std::string text) {
  programFault_ = {programCalls_ + nth, false, code, std::move(text)};
}

void Session::rejectProgramCall(int64_t nth) {
  programFault_ = {programCalls_ + nth, true, 0, {}};
}

// Guarded so that only the first call acts. Fast edits are written to the files before the
// registration and frame disappear.
void Session::setGone() {
  if (gone_) return;
  gone_ = true;
  // What fast-edit mode wrote as it went is in the files when MapInfo has gone.
  tables_->writeFastEdits();
  revokeActive();
  os::WindowManager& wm = os::windowManager();
  if (frameObserver_ && wm.exists(frame_)) wm.removeObserver(frameObserver_);
  frameObserver_ = 0;
  wm.destroy(frame_);
}

// ---------------------------------------------------------------------------------------------
// Calls.

Session::Call::Call(Session& session, Channel channel, const Origin& origin, std::string_view text)
    : session_(session), entry_(session.transcript_.open(origin, channel, text)) {
  // A long run of calls keeps MapInfo's and the program's windows drawn; between two
  // outermost calls everything is as a drawing may show it.
  if (session.callDepth_ == 0) platform::eventLoop().keepDisplayCurrent();
  // Each rejection below is recorded against this call's transcript entry by the catch, then
  // rethrown. Because the constructor throws, the destructor never runs and callDepth_ is left
  // unchanged.
  try {
    if (session.gone_) errors::serverGone();
    // Only program-origin calls advance programCalls_, and a refused call still counts. Resetting
    // at to 0 makes the fault fire exactly once.
    if (origin.kind == OriginKind::Program && ++session.programCalls_ == session.programFault_.at) {
      session.programFault_.at = 0;
      if (session.programFault_.busy) errors::callRejected();
      throw platform::Error(session.programFault_.code, session.programFault_.text);
    }
    // A positive busy count is used up one rejected call at a time. kUntilCleared (-1) is never
    // decremented, so every program call is rejected until clearBusy.
    if (origin.kind == OriginKind::Program && session.busyCalls_ != 0) {
      if (session.busyCalls_ > 0) --session.busyCalls_;
      errors::callRejected();
    }
    // A matching rule either fails the call with its code and text, or supplies an answer that
    // eval returns without running the interpreter.
    if (std::optional<Injections::Rule> rule = session.injections_.apply(channel, text)) {
      if (rule->fails) throw platform::Error(rule->code, rule->errorText);
      injected_ = std::move(rule->answer);
    }
  } catch (const platform::Error& e) {
    session.transcript_.failed(entry_, e.number(), e.text());
    throw;
  }
  // Only the outermost call sets callText_, a view of the caller's text. It is valid while that
  // call runs and cleared when it ends.
  if (session.callDepth_++ == 0) session.callText_ = text;
}

Session::Call::~Call() {
  // Edits of the tables that windows show count as changes of those windows, noted while the
  // call still runs so that each window is told once.
  if (session_.callDepth_ == 1 && session_.windows_) session_.windows_->noteEditedTables();
  // Nested calls stop here. Only the outermost one logs the geometry tally for its statement and
  // posts the WindowContentsChanged callbacks gathered during it.
  if (--session_.callDepth_ != 0) return;
  if (const GeometryTally tally = takeGeometryTally(); !tally.empty())
    session_.log(tallyLine(tally, session_.callText_));
  session_.callText_ = {};
  // flushChanges runs after callText_ is cleared; its callbacks are only posted, and run later
  // from the event loop.
  session_.flushChanges();
}

void Session::Call::done(std::string answer) {
  // std::exchange returns the old flag, so only the first done() or failed() reaches the
  // transcript.
  if (std::exchange(finished_, true)) return;
  session_.transcript_.done(entry_, std::move(answer));
}

void Session::Call::failed(const platform::Error& error) {
  if (std::exchange(finished_, true)) return;
  session_.transcript_.failed(entry_, error.number(), error.text());
}

// On failure the Call records the error and the exception is rethrown. The Call destructor still
// runs while unwinding, so changes noted before the failure are posted as well.
void Session::doStatements(std::string_view text, const Origin& origin) {
  Call call(*this, Channel::Do, origin, text);
  try {
    interp_.doStatements(text);
  } catch (const platform::Error& e) {
    call.failed(e);
    throw;
  }
  call.done();
}

std::string Session::eval(std::string_view text, const Origin& origin) {
  Call call(*this, Channel::Eval, origin, text);
  // An injected answer is recorded and returned as is; the text is never evaluated.
  if (call.injectedAnswer()) {
    call.done(*call.injectedAnswer());
    return *call.injectedAnswer();
  }
  std::string answer;
  try {
    answer = interp_.eval(text);
  } catch (const platform::Error& e) {
    call.failed(e);
    throw;
  }
  call.done(answer);
  return answer;
}

// The transcript text of a menu-command call is the command code in decimal.
void Session::runMenuCommand(int32_t command, const Origin& origin) {
  Call call(*this, Channel::RunMenuCommand, origin, std::to_string(command));
  try {
    menuCommand(command);
  } catch (const platform::Error& e) {
    call.failed(e);
    throw;
  }
  call.done();
}

// Names match without regard to case. Re-adding a program replaces only its factory and keeps the
// name as first registered.
void Session::addStandInProgram(std::string fileName, ProgramFactory program) {
  for (auto& [name, factory] : standInPrograms_)
    if (platform::iequals(name, fileName)) {
      factory = std::move(program);
      return;
    }
  standInPrograms_.emplace_back(std::move(fileName), std::move(program));
}

const ProgramFactory* Session::standInProgram(std::string_view fileName) const {
  for (const auto& [name, factory] : standInPrograms_)
    if (platform::iequals(name, fileName)) return &factory;
  return nullptr;
}

// A later registration for the same code replaces the earlier one.
void Session::addMenuCommand(int32_t command, std::function<void()> run) {
  menuCommands_[command] = std::move(run);
}

void Session::menuCommand(int32_t command) {
  // An unknown code is handed to errors::unsupportedMenuCommand before the map entry is used.
  auto it = menuCommands_.find(command);
  if (it == menuCommands_.end()) errors::unsupportedMenuCommand(command);
  it->second();
}

// ---------------------------------------------------------------------------------------------
// Callbacks.

void Session::setCallback(std::shared_ptr<platform::mapinfo::Callback> callback) {
  callback_ = std::move(callback);
}

// Outside any call there is no outermost call whose end would flush, so the change is flushed at
// once.
void Session::noteWindowChanged(int32_t id) {
  if (windows_) windows_->forgetShownTables(id);
  addUnique(changed_, id);
  if (callDepth_ == 0) flushChanges();
}

// Turning processing on outside a call releases the held windows now; inside a call they go out
// when the outermost call ends.
void Session::setEventProcessing(bool on) {
  eventProcessing_ = on;
  if (on && callDepth_ == 0) flushChanges();
}

// While processing is off, changes pile up in held_ without duplicates. When it is on, held
// windows are posted first, then this call's new ones, each once. Held {4101} and changed {1003,
// 4101} post 4101, then 1003. Windows closed in the meantime are skipped.
void Session::flushChanges() {
  if (!eventProcessing_) {
    for (int32_t id : changed_) addUnique(held_, id);
    changed_.clear();
    return;
  }
  if (changed_.empty() && held_.empty()) return;
  std::vector<int32_t> ids;
  ids.swap(held_);
  for (int32_t id : changed_) addUnique(ids, id);
  changed_.clear();
  // Each posted event holds only a weak reference to life_, so an event that runs after the
  // session is destroyed does nothing.
  std::weak_ptr<int> life = life_;
  for (int32_t id : ids) {
    if (!windowOpen(id)) continue;
    platform::eventLoop().post("WindowContentsChanged " + std::to_string(id), [this, life, id] {
      if (life.lock()) deliverWindowChanged(id);
    });
  }
}

namespace {

// Calls into the program's callback object; its failures are recorded and MapInfo carries on.
// A headless script's ModalWaitFailure is no failure of the callback and goes on up.
template <typename Fn>
void callBack(Transcript& transcript, uint64_t entry, Fn&& fn) {
  // ModalWaitFailure is caught ahead of the other handlers so it passes through unrecorded. Other
  // failures are recorded and swallowed; a std::exception is recorded with number 0.
  try {
    fn();
    transcript.done(entry);
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const platform::Error& e) {
    transcript.failed(entry, e.number(), e.text());
  } catch (const std::exception& e) {
    transcript.failed(entry, 0, e.what());
  }
}

}  // namespace

// The entry is opened before the callback check, so a missing callback still leaves a dropped
// entry in the transcript.
void Session::deliverWindowChanged(int32_t id) {
  const uint64_t entry = transcript_.open(Origin::mapInfo(), Channel::Callback,
                                          "WindowContentsChanged " + std::to_string(id));
  // Held for the call: the program may replace its callback while it handles this one.
  std::shared_ptr<platform::mapinfo::Callback> cb = callback_;
  if (!cb) return transcript_.dropped(entry, "no callback");
  callBack(transcript_, entry, [&] { cb->WindowContentsChanged(id); });
}

// Separators and buttons without an id never match; the first match in pad order and button order
// wins.
const PadButton* Session::findButton(int32_t id) const noexcept {
  for (const ButtonPad& pad : pads_)
    for (const PadButton& b : pad.buttons)
      if (b.id && *b.id == id && b.kind != PadButton::Kind::Separator) return &b;
  return nullptr;
}

// The button is checked now, to answer false and record the drop, and again at delivery, since its
// pad may be destroyed before the event runs.
bool Session::runButton(int32_t buttonId) {
  if (!findButton(buttonId)) {
    transcript_.add(Origin::mapInfo(), Channel::Callback, "button " + std::to_string(buttonId),
                    Outcome::Dropped, "no button " + std::to_string(buttonId));
    return false;
  }
  std::weak_ptr<int> life = life_;
  platform::eventLoop().post("button " + std::to_string(buttonId), [this, life, buttonId] {
    if (life.lock()) deliverButton(buttonId);
  });
  return true;
}

// When no button is found, or the button names no OLE method, a dropped entry is recorded and no
// callback is made.
void Session::deliverButton(int32_t buttonId) {
  const std::string msg = buttonMessage(buttonId);
  const PadButton* button = findButton(buttonId);
  if (!button) {
    transcript_.add(Origin::mapInfo(), Channel::Callback, "button " + std::to_string(buttonId),
                    Outcome::Dropped, "no button " + std::to_string(buttonId));
    return;
  }
  if (button->oleMethod.empty()) {
    transcript_.add(Origin::mapInfo(), Channel::Callback, "button " + std::to_string(buttonId),
                    Outcome::Dropped, "the button calls no OLE method");
    return;
  }
  const std::string method = button->oleMethod;
  const uint64_t entry = transcript_.open(Origin::mapInfo(), Channel::Callback, method + " " + msg);
  std::shared_ptr<platform::mapinfo::Callback> cb = callback_;
  if (!cb) return transcript_.dropped(entry, "no callback");
  callBack(transcript_, entry, [&] {
    // "RunCommand", matched without regard to case, goes to the callback's typed member. Any other
    // method name is called by name with the message as its single argument.
    if (platform::iequals(method, "RunCommand")) {
      cb->RunCommand(msg);
    } else {
      const platform::Variant args[] = {platform::Variant(msg)};
      cb->call(method, args);
    }
  });
}

// ---------------------------------------------------------------------------------------------
// MapInfo's frame and windows.

void Session::layoutDocumentArea() {
  os::WindowManager& wm = os::windowManager();
  const os::WindowRecord* frame = wm.find(frame_);
  if (!frame) return;
  const int32_t clientWidth = std::max(0, frame->rect.width() - 2 * kFrameBorder);
  const int32_t clientHeight = std::max(0, frame->rect.height() - kCaptionHeight - kFrameBorder);
  const int32_t bottom = clientHeight - (frame->statusBar ? kStatusBarHeight : 0);
  wm.setRect(documentArea_, {0, kToolbarsHeight, clientWidth, std::max(kToolbarsHeight, bottom)});
}

// Handle 0 is always accepted and means MapInfo's frame; any other handle must exist in the window
// manager.
void Session::setApplicationWindow(os::HWND handle) {
  if (handle != 0 && !os::windowManager().exists(handle)) errors::noWindow(std::to_string(handle));
  appWindow_ = handle;
}

bool Session::statusBarShown() const {
  const os::WindowRecord* frame = os::windowManager().find(frame_);
  return frame && frame->statusBar;
}

// The layout is redone because showing or hiding the status bar changes the document area's
// bottom. A message of nullopt keeps the previous text.
void Session::setStatusBar(bool shown, std::optional<std::string> message) {
  os::windowManager().setStatusBar(frame_, shown);
  layoutDocumentArea();
  if (message) statusMessage_ = std::move(*message);
}

// Swapping hands the pending Set Next Document over and leaves none, so it applies to a single
// window.
std::optional<NextDocument> Session::takeNextDocument() {
  std::optional<NextDocument> next;
  next.swap(nextDocument_);
  return next;
}

// nullptr restores the session's own document windows, not noDocuments_.
void Session::setDocumentWindows(DocumentWindows* windows) noexcept {
  documents_ = windows ? windows : ownDocuments_;
}

// The 1 is the main window. Two document windows, one pad and an open Message window give 5.
int32_t Session::numAllWindows() const {
  int32_t n = documents_->count() + static_cast<int32_t>(pads_.size()) + 1;
  for (const UtilityWindow& u : utilities_) n += u.open ? 1 : 0;
  return n;
}

std::vector<int32_t> Session::allWindowIds() const {
  std::vector<int32_t> ids;
  const int32_t documents = documents_->count();
  for (int32_t k = 1; k <= documents; ++k) ids.push_back(documents_->idAt(k));
  for (const UtilityWindow& u : utilities_)
    if (u.open) ids.push_back(u.code);
  for (const ButtonPad& pad : pads_) ids.push_back(pad.id);
  ids.push_back(kMainWindow);
  return ids;
}

// Checks run in order: main window, utility codes (open or not), pads, then document windows.
bool Session::windowOpen(int32_t id) const {
  if (id == kMainWindow) return true;
  if (const UtilityWindow* u = utility(id)) return u->open;
  for (const ButtonPad& pad : pads_)
    if (pad.id == id) return true;
  return documents_->isOpen(id);
}

// n 0 with no front window falls through to the error. An open id is returned as given before any
// position is tried. Negative n counts into allWindowIds, so -1 is its first entry; the widening
// to int64_t avoids overflow when negating the smallest int32_t.
int32_t Session::windowId(int32_t n) const {
  if (n == 0) {
    if (const int32_t front = documents_->frontId()) return front;
  } else if (windowOpen(n)) {
    return n;
  } else if (n > 0 && n <= documents_->count()) {
    return documents_->idAt(n);
  } else if (n < 0 && -static_cast<int64_t>(n) <= numAllWindows()) {
    return allWindowIds()[static_cast<size_t>(-static_cast<int64_t>(n)) - 1];
  }
  errors::noWindow(std::to_string(n));
}

// Unlike windowId, a utility code resolves even when that window is closed, and failure answers 0
// instead of raising.
int32_t Session::resolveWindow(int32_t n) const {
  if (windowOpen(n)) return n;
  if (n > 0 && n <= documents_->count()) return documents_->idAt(n);
  if (utility(n)) return n;
  return 0;
}

UtilityWindow* Session::utility(int32_t code) noexcept {
  for (UtilityWindow& u : utilities_)
    if (u.code == code) return &u;
  return nullptr;
}

const UtilityWindow* Session::utility(int32_t code) const noexcept {
  for (const UtilityWindow& u : utilities_)
    if (u.code == code) return &u;
  return nullptr;
}

void Session::setUtilityOpen(int32_t code, bool open) {
  if (UtilityWindow* u = utility(code)) u->open = open;
}

// Each line reopens the Message window and marks it changed, so a WindowContentsChanged for 1003
// follows. keepDisplayCurrent(true) runs after the listener.
void Session::print(std::string line) {
  ++messagesPrinted_;
  keepLastLines(messageLines_);
  messageLines_.push_back(std::move(line));
  setUtilityOpen(kMessageWindow, true);
  noteWindowChanged(kMessageWindow);
  // The line shows at once, however long the work that printed it goes on.
  if (printListener_) printListener_();
  platform::eventLoop().keepDisplayCurrent(true);
}

// The file is reopened in append mode for every line. If it cannot be opened the ofstream silently
// writes nothing, and the in-memory history is still kept.
void Session::log(std::string line) {
  ++logWritten_;
  if (!config_.logFile.empty()) {
    std::ofstream out(config_.logFile, std::ios::app | std::ios::binary);
    out << line << '\n';
  }
  keepLastLines(logLines_);
  logLines_.push_back(std::move(line));
}

ButtonPad* Session::findPad(std::string_view name) noexcept {
  for (ButtonPad& pad : pads_)
    if (platform::iequals(pad.name, name)) return &pad;
  return nullptr;
}

// Ids come from a counter that only grows, so a destroyed pad's id is never given to a new pad.
ButtonPad& Session::addPad(ButtonPad pad) {
  pad.id = nextPadId_++;
  return pads_.emplace_back(std::move(pad));
}

// Only the first pad whose name matches without regard to case is erased.
void Session::destroyPad(std::string_view name) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it)
    if (platform::iequals(it->name, name)) {
      pads_.erase(it);
      return;
    }
  noPad(name);
}

// ---------------------------------------------------------------------------------------------
// Settings.

void Session::setDistanceUnits(std::string_view name) {
  // The stored value is the unit table's own name for the unit, not the text passed in. An unknown
  // name goes to units::unknownDistance.
  const units::Unit* u = units::distance(name);
  if (!u) units::unknownDistance(name);
  distanceUnits_ = u->name;
}

void Session::setAreaUnits(std::string_view name) {
  const units::Unit* u = units::area(name);
  if (!u) units::unknownArea(name);
  areaUnits_ = u->name;
}

void Session::setPaperUnits(std::string_view name) {
  const units::Unit* u = units::paper(name);
  if (!u) units::unknownPaper(name);
  paperUnits_ = u->name;
}

// Backslashes become forward slashes, and a relative path resolves against the present folder.
// With /data current, "maps\..\roads" becomes /data/roads if that is a directory. A missing
// folder, or a failed check, changes nothing, and tables follow the new folder.
bool Session::setCurrentFolder(const std::filesystem::path& folder) {
  std::string text = folder.string();
  std::replace(text.begin(), text.end(), '\\', '/');
  std::filesystem::path path(text);
  if (path.is_relative()) path = currentFolder_ / path;
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return false;
  currentFolder_ = path.lexically_normal();
  if (tables_) tables_->setCurrentFolder(currentFolder_.string());
  return true;
}

// ---------------------------------------------------------------------------------------------
// Dialogs.

std::optional<std::string> Session::showDialog(
    const Origin& origin, std::string_view kind, std::string_view prompt, std::string_view preset,
    std::vector<std::string> options, const platform::os::DialogService::AnswerCheck& check) {
  // The entry gets its preset and owner straight after open. Cancel is recorded as the answer
  // "cancel" and returned as nullopt.
  if (options.empty()) options.emplace_back(preset);
  const uint64_t entry =
      transcript_.open(origin, Channel::Dialog, std::string(kind) + ": " + std::string(prompt));
  transcript_.find(entry)->preset = preset;
  transcript_.find(entry)->owner = dialogOwner();
  try {
    std::optional<std::string> answer =
        check ? platform::os::dialogs().pickChecked(kind, prompt, options, check)
              : platform::os::dialogs().pick(kind, prompt, options);
    transcript_.done(entry, answer ? *answer : "cancel");
    return answer;
  } catch (const platform::ModalWaitFailure& failure) {
    transcript_.failed(entry, 0, failure.what());
    if (TranscriptEntry* e = transcript_.find(entry)) e->answer = "cancel";
    if (config_.strictDialogs) {
      std::string what = failure.what();
      platform::eventLoop().post("strict dialogs",
                                 [what] { throw platform::ModalWaitFailure(what); });
    }
    return std::nullopt;
  }
}

// A note is recorded complete with answer "OK"; its text is kept in the preset field, with the
// owner as for dialogs.
void Session::note(std::string text) {
  TranscriptEntry& e =
      transcript_.add(Origin::mapInfo(), Channel::Dialog, "note", Outcome::Done, "OK");
  e.preset = std::move(text);
  e.owner = dialogOwner();
}

// ---------------------------------------------------------------------------------------------
// Resident applications and session events.

void Session::loadProgram(std::string name, std::shared_ptr<ResidentProgram> program) {
  if (program) programs_.push_back({std::move(name), std::move(program)});
}

// Matches by identity; every entry holding that program is removed.
void Session::unloadProgram(const ResidentProgram* program) {
  std::erase_if(programs_,
                [program](const LoadedProgram& p) { return p.program.get() == program; });
}

std::shared_ptr<ResidentProgram> Session::program(size_t index) const {
  return index < programs_.size() ? programs_[index].program : nullptr;
}

std::optional<size_t> Session::programIndex(std::string_view name) const {
  for (size_t k = 0; k < programs_.size(); ++k)
    if (platform::iequals(programs_[k].name, name)) return k;
  return std::nullopt;
}

std::shared_ptr<ResidentProgram> Session::findProgram(std::string_view name) const {
  const std::optional<size_t> k = programIndex(name);
  return k ? programs_[*k].program : nullptr;
}

// The copied shared pointers keep each program alive even when a handler unloads it, or another
// program, during the loop.
void Session::forEachProgram(const std::function<void(ResidentProgram&)>& fn) {
  std::vector<std::shared_ptr<ResidentProgram>> programs;
  for (const LoadedProgram& p : programs_) programs.push_back(p.program);
  for (const auto& p : programs) fn(*p);
}

void Session::reportWindowClosed(int32_t id, bool insideOuterParent) {
  forEachProgram([&](ResidentProgram& p) { p.windowClosed(id, insideOuterParent); });
}

void Session::reportWindowFronted(int32_t id, bool insideOuterParent) {
  forEachProgram([&](ResidentProgram& p) { p.windowFronted(id, insideOuterParent); });
}

// The front window is read once, so every program hears the same id even if a handler changes the
// front window.
void Session::reportSelectionChanged() {
  const int32_t front = documents_->frontId();
  forEachProgram([&](ResidentProgram& p) { p.selectionChanged(front); });
}

// ---------------------------------------------------------------------------------------------
// User actions.

void Session::userPress(os::HWND handle, std::function<void()> act) {
  // Without an act the press is passed on as it is. With one, the act runs only if the session
  // still exists when the window system gets to it.
  if (!act) {
    os::windowManager().userPress(handle);
    return;
  }
  // The act may wait for another program: it is dropped if the session has ended by then.
  std::weak_ptr<int> life = life_;
  os::windowManager().userPress(handle, [life, act = std::move(act)] {
    if (life.lock()) act();
  });
}

// The move is recorded and the press made before the rect changes. The frame observer then re-lays
// out the document area when the move resized the frame.
void Session::userMoveFrame(const os::Rect& rect) {
  transcript_.add(Origin::test(), Channel::UserAction,
                  "move MapInfo's frame to (" + std::to_string(rect.left) + "," +
                      std::to_string(rect.top) + ")-(" + std::to_string(rect.right) + "," +
                      std::to_string(rect.bottom) + ")",
                  Outcome::Done);
  // The caption or an edge of the frame is pressed to move or size it; the window system,
  // not MapInfo, moves it, at once.
  userPress(frame_);
  os::windowManager().setRect(frame_, rect);
}

void Session::userSetFrameState(os::WindowState state) {
  const char* what = state == os::WindowState::Minimised   ? "minimise MapInfo's frame"
                     : state == os::WindowState::Maximised ? "maximise MapInfo's frame"
                                                           : "restore MapInfo's frame";
  transcript_.add(Origin::test(), Channel::UserAction, what, Outcome::Done);
  // A button of the frame's caption is pressed; the window system changes the state at once.
  userPress(frame_);
  os::windowManager().setState(frame_, state);
}

// Resident programs hear mapInfoClosing synchronously, inside this call; setGone only runs from
// the posted event.
void Session::quit() {
  transcript_.add(Origin::test(), Channel::UserAction, "quit MapInfo", Outcome::Done);
  forEachProgram([](ResidentProgram& p) { p.mapInfoClosing(); });
  // Behind whatever the programs posted: MapInfo goes once that has been delivered.
  std::weak_ptr<int> life = life_;
  platform::eventLoop().post("MapInfo exits", [this, life] {
    if (life.lock()) setGone();
  });
}

// Names are gathered first, and each table is looked up again before its question, because an
// earlier answer's handling may close a table or save its edits; such tables are skipped.
bool Session::quitAsked() {
  // By name: what runs while a question is open may close or open tables.
  std::vector<std::string> edited, saved;
  for (const Table* t : tables_->listed())
    if (t->kind() == Table::Kind::Base && t->edited()) edited.push_back(t->name());
  for (const std::string& name : edited) {
    const Table* t = tables_->find(name);
    if (!t || !t->edited()) continue;
    const std::optional<std::string> answer = tables_->askSave(*t);
    // Anything but "save" or "discard", or no answer, ends the quit before any table is committed.
    if (!answer || (!platform::iequals(*answer, "save") && !platform::iequals(*answer, "discard")))
      return false;
    if (platform::iequals(*answer, "save")) saved.push_back(name);
  }
  // Commits run through doStatements with MapInfo's origin, one table at a time. A failure stops
  // the quit, and tables committed before it stay committed.
  for (const std::string& name : saved) {
    try {
      doStatements("Commit Table " + platform::mbQuote(name), Origin::mapInfo());
    } catch (const std::exception& e) {
      print("Table " + name + " was not saved: " + e.what());
      return false;
    }
  }
  quit();
  return true;
}

}  // namespace standins::mapinfo
