// The one QApplication of the display tests, made before the first test and destroyed after
// the last. Without a platform chosen by the caller, the tests render offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <memory>

namespace {

// The offscreen platform says so for each window raised or grabbing the keyboard; nothing
// the tests look at depends on those.
void quietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith("This plugin does not support")) return;
  if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
}

class QtApplicationEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreen);
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[9] = "qt_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
