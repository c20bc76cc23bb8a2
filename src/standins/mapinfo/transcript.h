// The simulated MapInfo's record of what happened, for tests: one entry per call, delivery,
// dialog and user action with its origin, channel, exact text and outcome; and the rules a
// test sets to make chosen calls fail or answer a text of its choosing.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standins::mapinfo {

// Who made a call.
enum class OriginKind : uint8_t {
  Program,         // the program, through the automation object
  Companion,       // the companion application, through the interpreter directly
  Workspace,       // a workspace being run (file)
  StandInProgram,  // a stand-in .mbx program (file)
  Test,            // a test or the console, through the session
  MapInfo          // MapInfo itself: callback deliveries, its own dialogs
};

struct Origin {
  OriginKind kind = OriginKind::Test;
  std::string file;  // Workspace and StandInProgram

  static Origin program() { return {OriginKind::Program, {}}; }
  static Origin companion() { return {OriginKind::Companion, {}}; }
  static Origin test() { return {OriginKind::Test, {}}; }
  static Origin mapInfo() { return {OriginKind::MapInfo, {}}; }
  static Origin workspace(std::string file) { return {OriginKind::Workspace, std::move(file)}; }
  static Origin standInProgram(std::string file) {
    return {OriginKind::StandInProgram, std::move(file)};
  }
  // "program", "companion", "workspace <file>", "stand-in program <file>", "test", "MapInfo".
  std::string text() const;
  bool operator==(const Origin&) const = default;
};

enum class Channel : uint8_t {
  Do,              // statements
  Eval,            // one expression
  RunMenuCommand,  // text: the command number
  SetCallback,     // text: the object's class name, or "Nothing"
  MBApplications,  // access to the list, an application or its globals: "Count", "Item(1)" ...
  AppDo,           // a message to a MapBasic application: the message
  GlobalRead,      // text: the global's name as asked for
  GlobalWrite,     // text: the global's name; answer: the value written
  Callback,        // a delivery: "WindowContentsChanged 4101", "RunCommand MI:,,,,,,,,2002"
  Dialog,          // text: the dialog's kind; preset and owner; answer: the answer or "cancel"
  Companion,       // what the companion did on its own: advice raised, program started ...
  UserAction       // what a user did inside MapInfo (tests)
};

// "Do", "Eval", "RunMenuCommand", "SetCallback", "MBApplications", "App.Do", "global read",
// "global write", "callback", "dialog", "companion", "user action".
std::string_view channelName(Channel channel) noexcept;

enum class Outcome : uint8_t {
  Pending,  // the call is still running
  Done,     // ran; answer holds its answer text where it has one
  Failed,   // errorCode and errorText
  Dropped   // a posted event that found nobody to take it; answer says why
};

struct TranscriptEntry {
  uint64_t sequence = 0;  // from 1
  int64_t timeMs = 0;     // the event loop's clock (virtual when headless)
  Origin origin;
  Channel channel = Channel::Do;
  std::string text;
  Outcome outcome = Outcome::Pending;
  std::string answer;
  int32_t errorCode = 0;
  std::string errorText;
  // Dialogs: the preset shown and the window handle that owns the dialog.
  std::string preset;
  uint32_t owner = 0;
};

class Transcript {
 public:
  // Appends an entry (Pending) and answers its sequence number, by which the outcome is given.
  uint64_t open(const Origin& origin, Channel channel, std::string_view text);
  void done(uint64_t sequence, std::string answer = {});
  void failed(uint64_t sequence, int32_t code, std::string text);
  void dropped(uint64_t sequence, std::string why);
  // A finished entry in one step.
  TranscriptEntry& add(const Origin& origin, Channel channel, std::string_view text,
                       Outcome outcome, std::string answer = {});

  // Entries stay where they are while later ones are added: a long session's transcript
  // grows without moving what it holds.
  const std::deque<TranscriptEntry>& entries() const noexcept { return entries_; }
  // The entry of that sequence number; nullptr once cleared away.
  TranscriptEntry* find(uint64_t sequence) noexcept;
  size_t size() const noexcept { return entries_.size(); }
  // The entries of a channel, optionally only those of one origin kind, in order.
  std::vector<const TranscriptEntry*> filter(std::optional<Channel> channel,
                                             std::optional<OriginKind> origin = {}) const;
  // Their texts.
  std::vector<std::string> texts(Channel channel, std::optional<OriginKind> origin = {}) const;
  // Forgets the entries; sequence numbers go on.
  void clear() noexcept {
    entries_.clear();
    firstSequence_ = nextSequence_;
  }
  // For long runs: only the last n entries or more are kept (never over 2n; the oldest go
  // n at a time, so an entry costs the same however long the run). 0, the default, keeps
  // them all, as tests read them.
  void keepLast(size_t n) noexcept { keep_ = n; }
  // The entries made since the start, kept or not.
  uint64_t total() const noexcept { return nextSequence_ - 1; }
  // The sequence number of the oldest entry kept (the next one's when none is kept).
  uint64_t firstKept() const noexcept { return firstSequence_; }
  // Forgets the entries up to that sequence number (those read already); later ones stay.
  void forgetThrough(uint64_t sequence);

 private:
  std::deque<TranscriptEntry> entries_;
  uint64_t firstSequence_ = 1;  // of entries_.front()
  uint64_t nextSequence_ = 1;
  size_t keep_ = 0;
};

// One line per entry, for failure messages and the console:
// "#3 12ms program Eval \"systeminfo( 9)\" -> 65552".
std::string describe(const TranscriptEntry& entry);

// Test rules that change what a call does. A rule matches calls of its channel by their exact
// text, a prefix, a part of the text, or by counting: the nth call of the channel after the
// rule was added (and the ones after it while the rule has uses left). Its effect: fail with
// the chosen code and text, or answer a text in place of the real answer (Eval and global
// reads). A rule is used up after `times` matches; kAlways never wears out. A call that a rule
// fails does not run, so it changes nothing.
class Injections {
 public:
  static constexpr int32_t kAlways = -1;
  enum class Match : uint8_t { Exact, Prefix, Contains, NthCall };

  struct Rule {
    Channel channel = Channel::Do;
    Match match = Match::Exact;
    std::string text;   // Exact, Prefix, Contains
    int64_t nth = 0;    // NthCall, from 1
    int32_t times = 1;  // matches left; kAlways
    bool fails = true;
    int32_t code = 0;       // fails
    std::string errorText;  // fails
    std::string answer;     // !fails
    int64_t seen = 0;       // NthCall: calls of the channel counted so far
  };

  // Adds a rule that fails matching calls; answers its index.
  size_t fail(Channel channel, Match match, std::string text, int32_t code, std::string errorText,
              int32_t times = 1);
  size_t failNth(Channel channel, int64_t nth, int32_t code, std::string errorText,
                 int32_t times = 1);
  // Adds a rule that answers matching Eval calls or global reads (others: invalid_argument).
  size_t answer(Channel channel, Match match, std::string text, std::string answer,
                int32_t times = 1);
  size_t answerNth(Channel channel, int64_t nth, std::string answer, int32_t times = 1);
  void clear() noexcept { rules_.clear(); }
  bool empty() const noexcept { return rules_.empty(); }
  const std::vector<Rule>& rules() const noexcept { return rules_; }

  // Counts the call against the rules and answers the first rule that matches it (its use
  // taken), or nothing.
  std::optional<Rule> apply(Channel channel, std::string_view text);

 private:
  std::vector<Rule> rules_;
};

}  // namespace standins::mapinfo
