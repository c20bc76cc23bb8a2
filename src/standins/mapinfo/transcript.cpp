// The transcript's entries and filters, and the matching of injected rules.
#include "standins/mapinfo/transcript.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "platform/controls/event_loop.h"

namespace standins::mapinfo {

// Reached only when `kind` holds a value outside the enumerators, since every case returns; the
// answer is then empty.
std::string Origin::text() const {
  switch (kind) {
    case OriginKind::Program:
      return "program";
    case OriginKind::Companion:
      return "companion";
    case OriginKind::Workspace:
      return "workspace " + file;
    case OriginKind::StandInProgram:
      return "stand-in program " + file;
    case OriginKind::Test:
      return "test";
    case OriginKind::MapInfo:
      return "MapInfo";
  }
  return "";
}

// The names `describe` prints in the channel column; a value outside the enumerators also falls
// through to an empty name.
std::string_view channelName(Channel channel) noexcept {
  switch (channel) {
    case Channel::Do:
      return "Do";
    case Channel::Eval:
      return "Eval";
    case Channel::RunMenuCommand:
      return "RunMenuCommand";
    case Channel::SetCallback:
      return "SetCallback";
    case Channel::MBApplications:
      return "MBApplications";
    case Channel::AppDo:
      return "App.Do";
    case Channel::GlobalRead:
      return "global read";
    case Channel::GlobalWrite:
      return "global write";
    case Channel::Callback:
      return "callback";
    case Channel::Dialog:
      return "dialog";
    case Channel::Companion:
      return "companion";
    case Channel::UserAction:
      return "user action";
  }
  return "";
}

// With `keepLast(n)` set, the trim runs only once n * 2 entries are held and removes the oldest
// ones down to n before appending. For example, with n = 100 and 200 entries, 100 go,
// `firstSequence_` rises by 100, and 101 remain after the append. Sequence numbers are never
// reused, so `find` can index by `sequence - firstSequence_`.
uint64_t Transcript::open(const Origin& origin, Channel channel, std::string_view text) {
  if (keep_ > 0 && entries_.size() >= 2 * keep_) {
    const size_t dropped = entries_.size() - keep_;
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(dropped));
    firstSequence_ += dropped;
  }
  // The clock is the platform event loop's `nowMs`, read at the moment the entry is opened.
  TranscriptEntry& e = entries_.emplace_back();
  e.sequence = nextSequence_++;
  e.timeMs = platform::eventLoop().nowMs();
  e.origin = origin;
  e.channel = channel;
  e.text = text;
  return e.sequence;
}

// A sequence older than the oldest kept entry changes nothing. `gone` is clamped to the size, so a
// sequence past the last entry empties the deque and leaves `firstSequence_` equal to
// `nextSequence_`. For example, with entries 5..14, `forgetThrough(7)` removes 3 and leaves the
// first kept at 8, while `forgetThrough(100)` removes 10 and leaves it at 15.
void Transcript::forgetThrough(uint64_t sequence) {
  if (sequence < firstSequence_) return;
  const size_t gone = std::min<uint64_t>(sequence - firstSequence_ + 1, entries_.size());
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(gone));
  firstSequence_ += gone;
}

TranscriptEntry* Transcript::find(uint64_t sequence) noexcept {
  // The second test runs only after the first has passed, so the unsigned subtraction cannot wrap.
  // It rejects both trimmed sequences and ones not yet opened.
  if (sequence < firstSequence_ || sequence - firstSequence_ >= entries_.size()) return nullptr;
  return &entries_[sequence - firstSequence_];
}

void Transcript::done(uint64_t sequence, std::string answer) {
  // A test may have cleared the transcript while the call ran.
  if (TranscriptEntry* e = find(sequence)) {
    e->outcome = Outcome::Done;
    e->answer = std::move(answer);
  }
}

void Transcript::failed(uint64_t sequence, int32_t code, std::string text) {
  if (TranscriptEntry* e = find(sequence)) {
    e->outcome = Outcome::Failed;
    e->errorCode = code;
    e->errorText = std::move(text);
  }
}

// The reason goes into `answer`, which `describe` prints after "dropped:".
void Transcript::dropped(uint64_t sequence, std::string why) {
  if (TranscriptEntry* e = find(sequence)) {
    e->outcome = Outcome::Dropped;
    e->answer = std::move(why);
  }
}

TranscriptEntry& Transcript::add(const Origin& origin, Channel channel, std::string_view text,
                                 Outcome outcome, std::string answer) {
  // `open` trims only from the front and before its append, so `back()` is the entry just opened.
  // The returned reference survives later appends, but not a trim, `forgetThrough` or `clear` that
  // removes the entry.
  open(origin, channel, text);
  TranscriptEntry& e = entries_.back();
  e.outcome = outcome;
  e.answer = std::move(answer);
  return e;
}

// An empty optional puts no constraint on that field; with both empty, every entry is returned.
// The pointers point into the deque and last as long as their entries do.
std::vector<const TranscriptEntry*> Transcript::filter(std::optional<Channel> channel,
                                                       std::optional<OriginKind> origin) const {
  std::vector<const TranscriptEntry*> out;
  for (const TranscriptEntry& e : entries_)
    if ((!channel || e.channel == *channel) && (!origin || e.origin.kind == *origin))
      out.push_back(&e);
  return out;
}

std::vector<std::string> Transcript::texts(Channel channel,
                                           std::optional<OriginKind> origin) const {
  std::vector<std::string> out;
  for (const TranscriptEntry* e : filter(channel, origin)) out.push_back(e->text);
  return out;
}

// The layout is `#sequence`, time, origin, channel and quoted text, then preset and owner for
// dialogs, then the outcome: " (running)", " ok" for a Done entry with no answer, " -> answer", "
// failed code text", or " dropped: why".
std::string describe(const TranscriptEntry& e) {
  // Written into one string: a long print of the transcript describes thousands of entries.
  std::string s;
  s.reserve(40 + e.origin.file.size() + e.text.size() + e.preset.size() + e.answer.size() +
            e.errorText.size());
  s += '#';
  s += std::to_string(e.sequence);
  s += ' ';
  s += std::to_string(e.timeMs);
  s += "ms ";
  s += e.origin.text();
  s += ' ';
  s += channelName(e.channel);
  s += " \"";
  s += e.text;
  s += '"';
  if (e.channel == Channel::Dialog) {
    s += " preset \"";
    s += e.preset;
    s += "\" owner ";
    s += std::to_string(e.owner);
  }
  switch (e.outcome) {
    case Outcome::Pending:
      s += " (running)";
      break;
    case Outcome::Done:
      if (e.answer.empty()) {
        s += " ok";
      } else {
        s += " -> ";
        s += e.answer;
      }
      break;
    case Outcome::Failed:
      s += " failed ";
      s += std::to_string(e.errorCode);
      s += ' ';
      s += e.errorText;
      break;
    case Outcome::Dropped:
      s += " dropped: ";
      s += e.answer;
      break;
  }
  return s;
}

namespace {

// These are the only channels whose calls return a text, so `answer()` refuses rules on any other
// channel.
bool answerable(Channel channel) {
  return channel == Channel::Eval || channel == Channel::GlobalRead;
}

}  // namespace

// `Rule` defaults to `fails = true`. The index stays valid because rules are only appended or
// cleared all at once.
size_t Injections::fail(Channel channel, Match match, std::string text, int32_t code,
                        std::string errorText, int32_t times) {
  Rule r;
  r.channel = channel;
  r.match = match;
  r.text = std::move(text);
  r.times = times;
  r.code = code;
  r.errorText = std::move(errorText);
  rules_.push_back(std::move(r));
  return rules_.size() - 1;
}

// The text stays empty because `NthCall` never reads it. `seen` starts at 0, so counting begins
// with the first call after this rule is added.
size_t Injections::failNth(Channel channel, int64_t nth, int32_t code, std::string errorText,
                           int32_t times) {
  const size_t k = fail(channel, Match::NthCall, {}, code, std::move(errorText), times);
  rules_[k].nth = nth;
  return k;
}

size_t Injections::answer(Channel channel, Match match, std::string text, std::string answer,
                          int32_t times) {
  if (!answerable(channel))
    throw std::invalid_argument("an injected answer needs the Eval or global read channel");
  Rule r;
  r.channel = channel;
  r.match = match;
  r.text = std::move(text);
  r.times = times;
  r.fails = false;
  r.answer = std::move(answer);
  rules_.push_back(std::move(r));
  return rules_.size() - 1;
}

size_t Injections::answerNth(Channel channel, int64_t nth, std::string answer, int32_t times) {
  // `this->` is needed here because the parameter named `answer` hides the member function.
  const size_t k = this->answer(channel, Match::NthCall, {}, std::move(answer), times);
  rules_[k].nth = nth;
  return k;
}

// Every rule is visited even after a hit, so each live `NthCall` rule counts every call, including
// one an earlier rule takes. The first match in insertion order wins, and later matching rules
// keep their uses. Take `failNth(Do, 3, ...)` with times 2: calls 1 and 2 leave `seen` at 1 and 2;
// call 3 matches and times drops to 1; call 4 (`seen` 4 ≥ 3) matches and times drops to 0. After
// that the rule is skipped and stops counting. A copy is returned, so the caller's rule is
// unaffected by later changes.
std::optional<Injections::Rule> Injections::apply(Channel channel, std::string_view text) {
  if (rules_.empty()) return std::nullopt;
  Rule* hit = nullptr;
  for (Rule& r : rules_) {
    if (r.channel != channel || r.times == 0) continue;
    bool matches = false;
    switch (r.match) {
      case Match::Exact:
        matches = text == r.text;
        break;
      case Match::Prefix:
        matches = text.starts_with(r.text);
        break;
      case Match::Contains:
        matches = text.find(r.text) != std::string_view::npos;
        break;
      case Match::NthCall:
        // Every rule that counts sees every call of its channel, matched or not.
        matches = ++r.seen >= r.nth;
        break;
    }
    if (matches && !hit) hit = &r;
  }
  if (!hit) return std::nullopt;
  // `kAlways` (-1) is never decremented, so it never reaches 0.
  if (hit->times > 0) --hit->times;
  return *hit;
}

}  // namespace standins::mapinfo
