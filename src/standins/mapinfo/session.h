// The simulated MapInfo's session: the interpreter and everything a running MapInfo holds
// besides tables and document windows (its frame and document area in the window manager,
// settings, the Message window, button pads, resident MapBasic applications), the automation
// object, the posting of callbacks, and the test facilities (transcript, injected failures,
// busy and gone, scripted dialogs, user actions).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/transcript.h"
#include "standins/mapinfo/value.h"
#include "standins/mapinfo/variables.h"

namespace platform {
class Error;
}
namespace platform::mapinfo {
class Callback;
}

namespace standins::mapinfo {

class MapInfoApplication;
class Session;
class Table;
class Tables;
class Windows;

// A MapBasic application resident in the session (a loaded .mbx): its message handler, its
// globals, and the session events it hears. The window and selection code reports those
// events through Session::report...; the defaults ignore them.
class ResidentProgram {
 public:
  virtual ~ResidentProgram() = default;
  // MBApplication.Do: the application's message handler. Failures raise platform::Error.
  virtual void message(std::string_view text) = 0;
  // MBGlobals: typed globals, names without regard to case.
  Variables& globals() noexcept { return globals_; }

  // A document window closed; insideOuterParent: it was made inside a window outside MapInfo
  // (Set Next Document Parent).
  virtual void windowClosed(int32_t /*id*/, bool /*insideOuterParent*/) {}
  // A document window became the front window.
  virtual void windowFronted(int32_t /*id*/, bool /*insideOuterParent*/) {}
  // The selection changed; frontWindowId is the front document window (0 none).
  virtual void selectionChanged(int32_t /*frontWindowId*/) {}
  // MapInfo is closing: the last moment to tell anyone.
  virtual void mapInfoClosing() {}

 protected:
  Variables globals_;
};

using ProgramFactory = std::function<std::shared_ptr<ResidentProgram>(Session&)>;

// What a session starts with.
struct SessionConfig {
  enum class Edition { Professional, Runtime };

  std::filesystem::path programFolder;  // the program's folder (the companion's catalog)
  std::filesystem::path startFolder;    // MapInfo's current folder at start ("" the process's)
  std::filesystem::path tempRoot;       // temporary files go to <tempRoot>/temp ("" the system's)
  std::filesystem::path customSymbolFolder;  // bitmaps of custom symbols
  int32_t firstWindowId = 4101;              // document windows are numbered from here
  int32_t dpi = 96;                          // paper units to pixels
  Edition edition = Edition::Professional;
  // Registered in the running-object table at start; false: no MapInfo is running.
  bool registered = true;
  bool infoOpenAtStart = false;
  bool messageOpenAtStart = false;
  // Table names longer than 31 characters are refused.
  bool tableNameLimit = true;
  // A dialog with no scripted answer fails the test (after being treated as Cancel).
  bool strictDialogs = true;
  // The session's log is also appended to this file ("": kept in memory only).
  std::filesystem::path logFile;
  // The companion, loaded at start under companionName when set.
  ProgramFactory companion;
  std::string companionName = "Orvane.mbx";
};

// Document windows (maps, browsers, layouts), kept by the window code. The session counts and
// walks them through this; until window code installs its own, there are none.
class DocumentWindows {
 public:
  virtual ~DocumentWindows() = default;
  virtual int32_t count() const { return 0; }
  // 1..count, in creation order among open document windows.
  virtual int32_t idAt(int32_t /*position*/) const { return 0; }
  // The front document window, 0 when none.
  virtual int32_t frontId() const { return 0; }
  virtual bool isOpen(int32_t /*id*/) const { return false; }
  // Close Window <w> of a document window.
  virtual void close(int32_t /*id*/) {}
};

// Utility-window codes and MapInfo's main window.
inline constexpr int32_t kMessageWindow = 1003;
inline constexpr int32_t kRulerWindow = 1007;
inline constexpr int32_t kInfoWindow = 1008;
inline constexpr int32_t kLegendWindow = 1009;
inline constexpr int32_t kStatisticsWindow = 1010;
inline constexpr int32_t kMainWindow = 1011;
inline constexpr int32_t kButtonPadType = 19;
inline constexpr int32_t kFirstButtonPadId = 3001;

// MapInfo's frame around its client area, in pixels: the border on the left, right and bottom
// edges, and the caption above (its top border included). In the client area the menu bar and
// tool bars lie above the document area, and the status bar, when shown, below it.
inline constexpr int32_t kFrameBorder = 8;
inline constexpr int32_t kCaptionHeight = 31;
inline constexpr int32_t kToolbarsHeight = 56;
inline constexpr int32_t kStatusBarHeight = 20;

struct UtilityWindow {
  int32_t code = 0;
  std::string title;  // "Message", "Info" ...
  bool open = false;
  // Placement set by Set Window, pixels in MapInfo's document area (nothing set: -1).
  int32_t x = -1, y = -1, width = -1, height = -1;
};

struct PadButton {
  enum class Kind : uint8_t { Push, Toggle, Tool, Separator };
  Kind kind = Kind::Push;
  std::optional<int32_t> id;
  std::string oleMethod;  // Calling OLE "<method>"; "" none
  int32_t icon = 0;
  std::string helpMsg;
};

struct ButtonPad {
  int32_t id = 0;  // window id, from 3001
  std::string name;
  std::string title;
  std::vector<PadButton> buttons;
  bool shown = true;
  double width = 0;  // buttons per row
  std::optional<std::pair<double, double>> position;
};

// The session coordinate system, kept as its clause.
struct SessionCoordSys {
  enum class Kind { Earth, NonEarth, Layout };
  Kind kind = Kind::Earth;
  std::string clause = "CoordSys Earth Projection 1, 104";  // SessionInfo(1)
  std::string units;                                        // NonEarth and Layout
  std::optional<std::array<double, 4>> bounds;              // min x, min y, max x, max y
};

struct SessionStyles {
  Pen pen;
  Brush brush;
  Symbol symbol;
  Font font;
};

// The current selection as the selection code keeps it: the base table and its selected rows.
struct SelectedRows {
  Table* table = nullptr;
  std::vector<int32_t> rows;
};

// Set Next Document: the parent and style of the next document window, used once.
struct NextDocument {
  platform::os::HWND parent = 0;
  std::optional<int32_t> style;
};

class Session {
 public:
  explicit Session(SessionConfig config = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const SessionConfig& config() const noexcept { return config_; }
  Interpreter& interpreter() noexcept { return interp_; }
  // The automation object (registered in the running-object table per the configuration).
  std::shared_ptr<MapInfoApplication> application() const noexcept { return app_; }
  // The open tables and the document windows.
  Tables& tables() noexcept { return *tables_; }
  Windows& windows() noexcept { return *windows_; }

  // ---- Calls into MapInfo. Each makes one transcript entry and honours the test controls:
  // MapInfo gone (every call), busy (program calls), injected rules. Failures raise
  // platform::Error.
  void doStatements(std::string_view text, const Origin& origin = Origin::test());
  std::string eval(std::string_view text, const Origin& origin = Origin::test());
  void runMenuCommand(int32_t command, const Origin& origin = Origin::test());

  // One call as above for the other channels (App.Do, globals, SetCallback ...). The
  // constructor raises the rejections (recorded); the call's failure must be handed to
  // failed(), its success to done(). WindowContentsChanged of the outermost call are posted
  // when it ends.
  class Call {
   public:
    Call(Session& session, Channel channel, const Origin& origin, std::string_view text);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    // The text an injected rule answers in place of the real answer.
    const std::optional<std::string>& injectedAnswer() const noexcept { return injected_; }
    // The outcome; the first one given counts.
    void done(std::string answer = {});
    void failed(const platform::Error& error);

   private:
    Session& session_;
    uint64_t entry_;
    std::optional<std::string> injected_;
    bool finished_ = false;
  };

  // ---- Test facilities.
  Transcript& transcript() noexcept { return transcript_; }
  Injections& injections() noexcept { return injections_; }
  // MapInfo busy: the next `calls` program calls are rejected; kUntilCleared until cleared.
  static constexpr int32_t kUntilCleared = -1;
  void setBusy(int32_t calls) noexcept { busyCalls_ = calls; }
  void clearBusy() noexcept { busyCalls_ = 0; }
  // One program call chosen by its place, whatever its channel and text: the nth program call
  // from now (1 the next) fails with `code` and `text`, or with busy is rejected as by a busy
  // MapInfo. A call it fails does not run. One fault is held at a time; a new one replaces it.
  void failProgramCall(int64_t nth, int32_t code, std::string text);
  void rejectProgramCall(int64_t nth);
  // The program calls made since the session started, those refused included.
  int64_t programCalls() const noexcept { return programCalls_; }
  // MapInfo gone: every call fails with the remote-server text from now on.
  bool gone() const noexcept { return gone_; }
  void setGone();

  // ---- Callbacks (posted on the event loop, never inside the call that caused them).
  void setCallback(std::shared_ptr<platform::mapinfo::Callback> callback);
  const std::shared_ptr<platform::mapinfo::Callback>& callback() const noexcept {
    return callback_;
  }
  // The contents of a document window (or the Message window) changed: one
  // WindowContentsChanged per window per outermost call, held while event processing is off.
  void noteWindowChanged(int32_t id);
  bool eventProcessing() const noexcept { return eventProcessing_; }
  void setEventProcessing(bool on);
  // Runs a pad button as a user or the companion does: posts the call of its OLE method with
  // "MI:,,,,,,,,<id>". False (recorded as dropped) when no live pad has that button.
  bool runButton(int32_t buttonId);
  // The same, inside an event already posted: the callback is called now.
  void deliverButton(int32_t buttonId);

  // ---- MapInfo's windows.
  platform::os::HWND frameHandle() const noexcept { return frame_; }
  platform::os::HWND documentAreaHandle() const noexcept { return documentArea_; }
  // Set Application Window (0: MapInfo's frame) and the window that owns MapInfo's dialogs.
  platform::os::HWND applicationWindow() const noexcept { return appWindow_; }
  platform::os::HWND dialogOwner() const noexcept { return appWindow_ ? appWindow_ : frame_; }
  void setApplicationWindow(platform::os::HWND handle);
  bool statusBarShown() const;
  const std::string& statusBarMessage() const noexcept { return statusMessage_; }
  void setStatusBar(bool shown, std::optional<std::string> message);
  // Set Next Document; takeNextDocument answers it and forgets it.
  void setNextDocument(NextDocument next) { nextDocument_ = next; }
  const std::optional<NextDocument>& nextDocument() const noexcept { return nextDocument_; }
  std::optional<NextDocument> takeNextDocument();
  // A new document window id (never reused).
  int32_t allocateWindowId() noexcept { return nextWindowId_++; }

  // Window counts and ids over document windows, open utility windows, button pads and the
  // main window. setDocumentWindows replaces the session's own document windows (tests);
  // nullptr gives them back.
  void setDocumentWindows(DocumentWindows* windows) noexcept;
  DocumentWindows& documentWindows() noexcept { return *documents_; }
  int32_t numWindows() const { return documents_->count(); }
  int32_t numAllWindows() const;
  // WindowID(-i) order: document windows, open utility windows, button pads, main window.
  std::vector<int32_t> allWindowIds() const;
  // WindowID(n): an open window's id, 0 the front window, a position, a negative position
  // among all windows; none: "Window <n> does not exist.".
  int32_t windowId(int32_t n) const;
  // A window reference <w>: an open window's id, else a position among document windows,
  // else a utility-window code; 0 when it names nothing.
  int32_t resolveWindow(int32_t n) const;
  bool windowOpen(int32_t id) const;

  // Utility windows: 1003, 1007-1010 (nullptr for other codes).
  UtilityWindow* utility(int32_t code) noexcept;
  const UtilityWindow* utility(int32_t code) const noexcept;
  void setUtilityOpen(int32_t code, bool open);
  // Print: a line in the Message window (opened if closed). The window keeps its last
  // kLinesKept lines or more (never over twice as many: the oldest go that many at a time);
  // messagesPrinted() counts every line since the start.
  static constexpr size_t kLinesKept = 1000;
  void print(std::string line);
  const std::vector<std::string>& messageLines() const noexcept { return messageLines_; }
  uint64_t messagesPrinted() const noexcept { return messagesPrinted_; }
  // Told of each line printed, before a display draws it (MapInfo's window on screen).
  void setPrintListener(std::function<void()> listener) { printListener_ = std::move(listener); }

  // ---- The session's log: what MapInfo has to say that is no answer to a call (GDAL's and
  // GEOS's messages, the objects a statement repaired or skipped), kept as the Message
  // window's lines are; logWritten() counts every line since the start.
  void log(std::string line);
  const std::vector<std::string>& logLines() const noexcept { return logLines_; }
  uint64_t logWritten() const noexcept { return logWritten_; }

  // Button pads, in creation order.
  const std::vector<ButtonPad>& buttonPads() const noexcept { return pads_; }
  ButtonPad* findPad(std::string_view name) noexcept;
  ButtonPad& addPad(ButtonPad pad);  // assigns its id
  void destroyPad(std::string_view name);

  // ---- Session settings.
  bool progressBars() const noexcept { return progressBars_; }
  void setProgressBars(bool on) noexcept { progressBars_ = on; }
  const SessionCoordSys& coordSys() const noexcept { return coordSys_; }
  void setCoordSys(SessionCoordSys cs) { coordSys_ = std::move(cs); }
  const std::string& distanceUnits() const noexcept { return distanceUnits_; }
  const std::string& areaUnits() const noexcept { return areaUnits_; }
  const std::string& paperUnits() const noexcept { return paperUnits_; }
  void setDistanceUnits(std::string_view name);  // refuses an unknown unit
  void setAreaUnits(std::string_view name);
  void setPaperUnits(std::string_view name);
  SessionStyles& styles() noexcept { return styles_; }
  // MapInfo's current folder (relative file names resolve against it).
  const std::filesystem::path& currentFolder() const noexcept { return currentFolder_; }
  // False when the folder does not exist (nothing changes).
  bool setCurrentFolder(const std::filesystem::path& folder);

  // The selection, as the selection code answers it (nothing selected until it installs its
  // source).
  void setSelectionSource(std::function<SelectedRows()> source) {
    selectionSource_ = std::move(source);
  }
  SelectedRows selectedRows() const {
    return selectionSource_ ? selectionSource_() : SelectedRows{};
  }

  // Stand-in programs for Run Application "<name>.mbx", by file name without regard to case:
  // the factory runs the program and answers what stays resident (nullptr: nothing).
  void addStandInProgram(std::string fileName, ProgramFactory program);
  const ProgramFactory* standInProgram(std::string_view fileName) const;

  // Run Menu Command: codes the other parts of the session add; others are not supported.
  void addMenuCommand(int32_t command, std::function<void()> run);
  // Runs one inside the current call (the statement, the automation member).
  void menuCommand(int32_t command);

  // ---- Dialogs (through platform::os::dialogs()). Shows a dialog of that kind owned by the
  // application window and records it ("<kind>: <prompt>", the preset, the owner) with its
  // answer; Cancel gives no value. A dialog with
  // no scripted answer (or one it cannot take) is recorded and treated as Cancel; in strict
  // mode the failure is then raised by the next dispatch of the event loop.
  // `options` are what the dialog offers to choose from (none: the preset alone). A dialog
  // that reads its answer gives `check`, which tells what it says of text it cannot read: on a
  // display such text gets that message and the dialog stays open.
  std::optional<std::string> showDialog(const Origin& origin, std::string_view kind,
                                        std::string_view prompt, std::string_view preset,
                                        std::vector<std::string> options = {},
                                        const platform::os::DialogService::AnswerCheck& check = {});
  // Note: MapInfo's message box, recorded and answered OK at once.
  void note(std::string text);

  // ---- Resident MapBasic applications (MBApplications), in load order.
  void loadProgram(std::string name, std::shared_ptr<ResidentProgram> program);
  void unloadProgram(const ResidentProgram* program);
  size_t programCount() const noexcept { return programs_.size(); }
  // 0-based; nullptr out of range.
  std::shared_ptr<ResidentProgram> program(size_t index) const;
  const std::string& programName(size_t index) const { return programs_.at(index).name; }
  // By name without regard to case; nullptr when none.
  std::shared_ptr<ResidentProgram> findProgram(std::string_view name) const;
  std::optional<size_t> programIndex(std::string_view name) const;

  // ---- Session events, reported by the window and selection code to the resident programs.
  void reportWindowClosed(int32_t id, bool insideOuterParent);
  void reportWindowFronted(int32_t id, bool insideOuterParent);
  void reportSelectionChanged();

  // ---- User actions inside MapInfo (tests and the interactive view), recorded.
  // The user presses the mouse on one of MapInfo's windows (its frame, a document window) and
  // MapInfo then acts on the press (act; may be empty). Every user action on MapInfo's windows
  // goes through here: the window system tells the other programs of the press first (an
  // in-place editor of theirs ends), and MapInfo acts once they have done with it. What the
  // window system itself does with a press (moving or sizing the frame) follows it at once.
  void userPress(platform::os::HWND handle, std::function<void()> act = {});
  void userMoveFrame(const platform::os::Rect& rect);
  void userSetFrameState(platform::os::WindowState state);
  // Quit MapInfo: the resident programs hear it first (the companion's "exit mapinfo"); once
  // what that posted has been delivered, MapInfo is gone.
  void quit();
  // Quit MapInfo as its user does: each base table with unsaved edits is first the subject of
  // the save question (save, discard or cancel), all asked before anything is written. A
  // Cancel, or a save that fails (told in the Message window), keeps MapInfo running with its
  // tables as they are; otherwise the tables answered "save" are committed and MapInfo quits.
  // True when it quits.
  bool quitAsked();

 private:
  friend class Call;
  void registerStatements();
  // The session's parts: tables, document windows, queries and objects, each registering its
  // statements and functions into the interpreter.
  void installParts();
  void flushChanges();
  const PadButton* findButton(int32_t id) const noexcept;
  void deliverWindowChanged(int32_t id);
  void layoutDocumentArea();
  void registerActive();
  void revokeActive();
  // Runs fn for every resident program (a copy of the list: a handler may unload one).
  void forEachProgram(const std::function<void(ResidentProgram&)>& fn);

  SessionConfig config_;
  Interpreter interp_;
  Transcript transcript_;
  Injections injections_;
  std::shared_ptr<MapInfoApplication> app_;
  // Posted events hold this weakly: a session destroyed before they run is left alone.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);

  bool gone_ = false;
  int32_t busyCalls_ = 0;
  int64_t programCalls_ = 0;
  struct ProgramCallFault {
    int64_t at = 0;  // the value of programCalls_ that the failing call makes; 0 none
    bool busy = false;
    int32_t code = 0;
    std::string text;
  } programFault_;
  int32_t callDepth_ = 0;

  std::shared_ptr<platform::mapinfo::Callback> callback_;
  bool eventProcessing_ = true;
  std::vector<int32_t> changed_;  // this call's changed windows, first change first
  std::vector<int32_t> held_;     // held while event processing is off

  platform::os::HWND frame_ = 0;
  platform::os::HWND documentArea_ = 0;
  platform::os::HWND appWindow_ = 0;
  int32_t frameObserver_ = 0;
  std::string statusMessage_;
  std::optional<NextDocument> nextDocument_;
  int32_t nextWindowId_;

  DocumentWindows noDocuments_;
  DocumentWindows* ownDocuments_ = &noDocuments_;
  DocumentWindows* documents_ = &noDocuments_;
  std::vector<UtilityWindow> utilities_;
  std::vector<std::string> messageLines_;
  uint64_t messagesPrinted_ = 0;
  std::function<void()> printListener_;
  std::vector<std::string> logLines_;
  uint64_t logWritten_ = 0;
  // The text of the outermost call under way (the statement a log line names).
  std::string_view callText_;
  std::vector<ButtonPad> pads_;
  int32_t nextPadId_ = kFirstButtonPadId;

  bool progressBars_ = true;
  SessionCoordSys coordSys_;
  std::string distanceUnits_ = "mi";
  std::string areaUnits_ = "sq mi";
  std::string paperUnits_ = "in";
  SessionStyles styles_;
  std::filesystem::path currentFolder_;
  std::map<int32_t, std::function<void()>> menuCommands_;
  std::function<SelectedRows()> selectionSource_;
  std::vector<std::pair<std::string, ProgramFactory>> standInPrograms_;

  struct LoadedProgram {
    std::string name;
    std::shared_ptr<ResidentProgram> program;
  };
  std::vector<LoadedProgram> programs_;

  // Destroyed before the interpreter, whose parsed statements refer to them.
  std::unique_ptr<Tables> tables_;
  std::unique_ptr<Windows> windows_;
};

}  // namespace standins::mapinfo
