// The failure policy: "go on" and "leave", logged or silent, write the prefix and the error text
// on a failure and answer False; none of them swallows the headless loop's ModalWaitFailure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "core/failure.h"
#include "platform/automation/error.h"
#include "platform/controls/event_loop.h"
#include "support/program_folder.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using TrapBody = std::function<void()>;

// One row of the parameter table: a display name for the test suffix, a wrapper that runs a body
// through one failure helper and returns that helper's answer, and the expected log prefix.
struct FailureHelper {
  const char* name;
  std::function<bool(const TrapBody&)> run;
  // What a failure's log line starts with; none for a silent helper.
  const char* prefix;
};

// Both helpers, goOn and leaveOnError, appear twice: once with a log prefix and once silent, so
// each test below runs four times.
const FailureHelper kFailureHelpers[] = {
    {"GoOnLogged", [](const TrapBody& b) { return goOn("From load docked 7/", b); },
     "From load docked 7/"},
    {"GoOnSilent", [](const TrapBody& b) { return goOn(b); }, nullptr},
    {"LeaveLogged", [](const TrapBody& b) { return leaveOnError("Error from togglestyle ", b); },
     "Error from togglestyle "},
    {"LeaveSilent", [](const TrapBody& b) { return leaveOnError(b); }, nullptr},
};

class FailurePolicyTest : public ProgramFolderTest,
                          public ::testing::WithParamInterface<FailureHelper> {
 protected:
  // The log's lines, or none when the log was never written.
  std::vector<std::string> lines() const {
    // A silent helper never creates the log file, so the existence check keeps logLines from
    // reading a file that is not there; an empty vector then means nothing was written.
    return std::filesystem::exists(logPath()) ? logLines() : std::vector<std::string>{};
  }
  std::vector<std::string> expectedLine(const std::string& error) const {
    // A silent helper must leave the log empty; a logged one writes one quoted line, its prefix
    // joined to the error text, e.g. "From load docked 7/Type mismatch" in double quotes.
    if (!GetParam().prefix) return {};
    return {"\"" + std::string(GetParam().prefix) + error + "\""};
  }
};

TEST_P(FailurePolicyTest, AnErrorWritesThePrefixAndItsTextAndAnswersFalse) {
  EXPECT_FALSE(GetParam().run([] { platform::raise(platform::err::kTypeMismatch); }));
  EXPECT_EQ(lines(), expectedLine("Type mismatch"));
}

TEST_P(FailurePolicyTest, AnyOtherExceptionWritesItsWhat) {
  EXPECT_FALSE(GetParam().run([] { throw std::runtime_error("bad allocation of a row"); }));
  EXPECT_EQ(lines(), expectedLine("bad allocation of a row"));
}

TEST_P(FailurePolicyTest, ABodyThatRunsThroughAnswersTrueAndWritesNothing) {
  bool ran = false;
  EXPECT_TRUE(GetParam().run([&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_THAT(lines(), IsEmpty());
}

// ModalWaitFailure is the one exception every helper lets through: it must reach the caller and
// leave no log line behind.
TEST_P(FailurePolicyTest, AScriptThatRanOutTravelsOnUnlogged) {
  EXPECT_THROW(GetParam().run([] { throw platform::ModalWaitFailure("EditCell waits"); }),
               platform::ModalWaitFailure);
  EXPECT_THAT(lines(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Helpers, FailurePolicyTest, ::testing::ValuesIn(kFailureHelpers),
                         [](const auto& info) { return std::string(info.param.name); });

class TrappedTest : public ProgramFolderTest {};

// trapped calls report only for a caught failure, and only with the error text: the passing body
// and the ModalWaitFailure add nothing, so reports ends with the single kObjectNotSet text.
TEST_F(TrappedTest, TheReportGetsTheErrorTextOfAFailureOnly) {
  std::vector<std::string> reports;
  const auto report = [&](const std::string& error) { reports.push_back(error); };
  EXPECT_TRUE(trapped([] {}, report));
  EXPECT_FALSE(trapped([] { platform::raise(platform::err::kObjectNotSet); }, report));
  EXPECT_THROW(trapped([] { throw platform::ModalWaitFailure("MsgBox waits"); }, report),
               platform::ModalWaitFailure);
  EXPECT_THAT(reports, ElementsAre("Object variable or With block variable not set"));
}

}  // namespace
}  // namespace tessaly::testing
