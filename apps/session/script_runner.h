// Runs a session script headless on the virtual clock: every command is queued as one user
// action, so that the program's modal windows, popups and boxes take them in their turn, as
// they would take a person's. Prints go to the output; an `expect` that differs, or a command
// that cannot be carried out, is a failure, and the script goes on with its next command.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "session/script.h"

namespace tessaly::apps {

class HostSession;
class Screenshots;

class ScriptRunner {
 public:
  // The transcript entries a MapInfo session keeps for `print transcript` at the least (at
  // most twice as many): only those not printed yet are kept at all.
  static constexpr size_t kTranscriptKept = 25000;

  // shots: where `screenshot` commands write; nullptr skips them.
  ScriptRunner(HostSession& session, Script script, std::ostream& out, Screenshots* shots = nullptr,
               size_t transcriptKept = kTranscriptKept);

  // Runs the script to its end and answers the failures, each "<file>:<line>: <what>"; none
  // when it passed. A script that ends while a window or box still waits for the user fails.
  std::vector<std::string> run();

 private:
  void queue(const Command& command);
  void execute(const Command& command);
  void fail(const Command& command, const std::string& what);
  // Runs a step or a part of it, a failure failing the command.
  void runStep(const Command& command, const std::function<void()>& step);
  // A user action in MapInfo's frame (its MapBasic window, its menu): a press on the frame,
  // then MapInfo's act, which fails the command as the step would.
  void pressMapInfoFrame(const Command& command, std::function<void()> act);
  void output(std::vector<std::string> lines);
  static std::vector<std::string> withDataFolderWritten(std::vector<std::string> lines);
  // Writes the shots and prints their file names; asPrint: as a print that `expect` checks.
  void takeScreenshots(const std::string& name, bool asPrint);

  void click(const Command& command);
  void clickHeader(const Command& command);
  void mapInfoSelect(const Command& command);
  void dragLayer(const Command& command);
  void pick(const std::string& item);
  void treeClick(const Command& command);
  void drag(const Command& command);
  void pressControl(const Command& command);
  void key(const Command& command);
  void printCell(const Command& command);
  void printTranscript(const Command& command);
  void printWindows();
  // The Message window's lines since the last `print messages`.
  void printMessages();
  // MapInfo's session log since the last `print log`.
  void printLog();
  void printLaunches();
  void printLayer(const Command& command);
  void printForm(const Command& command);
  void mapMouse(const Command& command);
  void printMap();
  void printMapXTranscript(const Command& command);
  void printMapXLayer(const Command& command, bool view);
  // "host refuse LAYER MEMBER", "host accept": the host's map refuses sets of a layer's member
  // from now on, or takes every set again.
  void hostRefusal(const Command& command);
  void expect(const Command& command);

  HostSession& session_;
  Script script_;
  std::ostream& out_;
  Screenshots* shots_;
  std::vector<std::string> failures_;
  // The last print's lines; each `expect` checks the next one.
  std::vector<std::string> printed_;
  size_t checked_ = 0;
  // The Message window's lines `print messages` has shown.
  uint64_t messagesPrinted_ = 0;
  // The session log's lines `print log` has shown.
  uint64_t logPrinted_ = 0;
  bool printedAny_ = false;
  // Transcript entries up to this sequence number were printed already (and forgotten).
  uint64_t transcriptMark_ = 0;
  size_t transcriptKept_;
  // A MapX host's transcript entries up to this index were printed already.
  size_t mapxMark_ = 0;
  // No `screenshot` in the script: one is taken at the first command after the start, when
  // the program's window waits for the user.
  bool autoShot_ = false;
  bool started_ = false;
  // The command running now, for a failure that ends the run.
  const Command* current_ = nullptr;
  const Command implicitStart_{0, "start", {}};
};

}  // namespace tessaly::apps
