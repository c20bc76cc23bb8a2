// The stand-in for the companion MapBasic application (Orvane.mbx) resident in the simulated
// MapInfo: its globals, its answers to the program's messages, the style pick, the advice it
// raises through the "Callback" pad's buttons, the table catalog (BuildCat), the optimal layer
// order (remap), and the start of the program's layer window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os/window_manager.h"
#include "standins/mapinfo/session.h"

namespace standins::companion {

inline constexpr std::string_view kName = "Orvane.mbx";
// The buttons of the program's pad "Callback": advice, and the companion's own end.
inline constexpr int32_t kAdviceButton = 2001;
inline constexpr int32_t kEndButton = 2002;

struct Options {
  // The build the companion starts: "Tessaly.ztLayer" or "TessalyX.ztLayer".
  enum class Target { Tessaly, TessalyX };
  Target target = Target::Tessaly;
};

class Companion final : public mapinfo::ResidentProgram,
                        public std::enable_shared_from_this<Companion> {
 public:
  Companion(mapinfo::Session& session, Options options);
  ~Companion() override;
  Companion(const Companion&) = delete;
  Companion& operator=(const Companion&) = delete;

  // The program's messages (MBApplication.Do).
  void message(std::string_view text) override;

  // Starts the program's layer window as the real companion does: creates the target's
  // "ztLayer" object and calls RunMapInfoLayer, which returns when the window closes. The
  // answer is recorded ("ok", or the error text); a later call starts it again.
  void startProgram();
  const std::string& lastStartAnswer() const noexcept { return lastStartAnswer_; }

  // Test controls. Busy: "active" answers "busy". Unreachable: every message is rejected.
  void setBusy(bool busy) noexcept { busy_ = busy; }
  void setUnreachable(bool unreachable) noexcept { unreachable_ = unreachable; }
  bool selectionHandlerOn() const noexcept { return selectionHandler_; }
  bool styleDialogOpen() const noexcept { return styleDialogOpen_; }
  // Raises any advice word through either button, whatever the gates and the build.
  void raiseAdvice(std::string word, int32_t button = kAdviceButton);

  // User actions: "Close layer control" from the companion's menu; the companion ending
  // (advice through button 2002, then it leaves MBApplications).
  void closeLayerWindow();
  void end();

  // Session events.
  void windowClosed(int32_t id, bool insideOuterParent) override;
  void windowFronted(int32_t id, bool insideOuterParent) override;
  void selectionChanged(int32_t frontWindowId) override;
  void mapInfoClosing() override;

 private:
  enum class Advice { Resize, Restore, Style, Close, Focus, Sel, ExitVq, ExitMapInfo };

  void onFrameChange(const platform::os::WindowChange& change);
  // Raises an advice as the companion does: one posted delivery that runs `before`, sets
  // VQadvice and runs the button, so pending advices never overwrite each other's word.
  void advise(Advice advice, std::string word, int32_t button,
              std::function<void(Companion&)> before = {});
  // Records an advice the gates hold back.
  void holdBack(std::string_view word, std::string_view why);
  void post(std::string description, std::function<void(Companion&)> step);
  void styleDialog(std::string_view request);
  // BuildCat: writes <program folder>/vqTableClass.tab, one row per open table.
  void buildCatalog();
  // remap: the optimal order for the front map window (else the topmost map).
  void remap();
  void pickStyle(int32_t kind, std::string preset);
  int32_t integerGlobal(std::string_view name) const;
  void setGlobal(std::string_view name, std::string value);
  void record(std::string text, std::string answer = {});
  void recordFailure(std::string text, std::string why);

  mapinfo::Session& session_;
  Options options_;
  int32_t frameObserver_ = 0;
  platform::os::WindowState frameState_ = platform::os::WindowState::Normal;
  bool selectionHandler_ = true;
  bool busy_ = false;
  bool unreachable_ = false;
  bool styleDialogOpen_ = false;
  bool startedX_ = false;  // TessalyX knows only resize, style, exit vq and exit mapinfo
  std::string lastStartAnswer_;
};

// The factory for SessionConfig::companion, and a configuration that loads the companion
// under "Orvane.mbx" (the simulated MapInfo's default).
mapinfo::ProgramFactory program(Options options = {});
mapinfo::SessionConfig defaultConfig(Options options = {});

// The companion resident in a session, or nullptr.
std::shared_ptr<Companion> find(const mapinfo::Session& session);

}  // namespace standins::companion
