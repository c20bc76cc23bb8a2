// The Qt dialog service.
#include "platform/qt/dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/app.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/input_bridge.h"

namespace platform::qt {
namespace {

// Builds a Qt string from UTF-8 and turns every line break into a single "\n".
QString displayText(std::string_view text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // CRLF pairs go first, then lone CRs: in the other order "a\r\nb" would become "a\n\nb", with an
  // empty line.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// A message box that a Yes/No question keeps open until it is answered.
class MessageBox : public QMessageBox {
 public:
  // Set only for a Yes/No box; while set, Escape and a window close are both refused, so only a
  // button ends the box.
  bool mustAnswer = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Escape is swallowed here, before QMessageBox can map it to the escape button.
    if (mustAnswer && event->key() == Qt::Key_Escape) return;
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the close event keeps the box open when the window system asks to close it.
    if (mustAnswer)
      event->ignore();
    else
      QMessageBox::closeEvent(event);
  }
};

// Runs a dialog's own loop as one of the program's nested loops; what failed in the program's
// code meanwhile is left for the caller's loop.
int execDialog(QDialog& dialog) {
  countInteraction();
  // In front of every window, the layer window kept on top among them: the person must see
  // what waits for an answer.
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // Nested pushes a frame whose quit rejects the dialog; guard() calls the innermost frame's quit
  // when program code throws, so the dialog ends and the error waits. The frame is popped when
  // this function returns.
  QtEventLoop::Nested nested([&dialog] { dialog.done(QDialog::Rejected); });
  return dialog.exec();
}

// The same, the failure thrown again here.
int runDialog(QDialog& dialog) {
  const int result = execDialog(dialog);
  // Runs only after the dialog has closed, so a failure from a handler that ran meanwhile reaches
  // the caller before any answer is used.
  QtEventLoop::rethrowPending();
  return result;
}

}  // namespace

// For description "Tables" and patterns {"*.tab", "*.TAB"} gives "Tables (*.tab *.TAB)"; with no
// patterns the tail is "(*)"; with no description only the tail is returned.
std::string qtNameFilter(const os::FileFilter& filter) {
  std::string patterns;
  // Joins the patterns with single spaces.
  for (const std::string& p : filter.patterns) patterns += (patterns.empty() ? "" : " ") + p;
  if (patterns.empty()) patterns = "*";
  const std::string tail = "(" + patterns + ")";
  const std::string& d = filter.description;
  // "MapInfo tables (*.tab)" already ends with its patterns.
  if (d.size() >= tail.size() && d.compare(d.size() - tail.size(), tail.size(), tail) == 0)
    return d;
  return d.empty() ? tail : d + " " + tail;
}

int32_t QtDialogs::messageBox(std::string_view prompt, int32_t buttons, std::string_view title) {
  MessageBox box;
  box.setIcon(QMessageBox::NoIcon);
  box.setTextFormat(Qt::PlainText);
  box.setText(displayText(prompt));
  box.setWindowTitle(displayText(title));
  struct Choice {
    QMessageBox::StandardButton button;
    int32_t answer;
  };
  std::vector<Choice> choices;
  // Only the low four bits choose the buttons; any higher bits are ignored here, and an unknown
  // value gives an OK-only box.
  switch (buttons & 15) {
    case os::kMbOkCancel:
      choices = {{QMessageBox::Ok, os::kIdOk}, {QMessageBox::Cancel, os::kIdCancel}};
      break;
    case os::kMbYesNoCancel:
      choices = {{QMessageBox::Yes, os::kIdYes},
                 {QMessageBox::No, os::kIdNo},
                 {QMessageBox::Cancel, os::kIdCancel}};
      break;
    case os::kMbYesNo:
      choices = {{QMessageBox::Yes, os::kIdYes}, {QMessageBox::No, os::kIdNo}};
      box.mustAnswer = true;
      // A Yes/No box shows no close button in its title bar.
      box.setWindowFlag(Qt::WindowCloseButtonHint, false);
      break;
    default:
      choices = {{QMessageBox::Ok, os::kIdOk}};
      break;
  }
  for (const Choice& c : choices) box.addButton(c.button);
  // The first choice, OK or Yes, is the default.
  box.setDefaultButton(choices.front().button);
  // Esc answers Cancel where there is one, OK in an OK-only box.
  if (!box.mustAnswer) box.setEscapeButton(box.button(choices.back().button));
  runDialog(box);
  const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
  for (const Choice& c : choices)
    if (c.button == clicked) return c.answer;
  // Reached when no choice matches the clicked button, as when the nested loop rejected the
  // dialog; it then answers with the last choice.
  return choices.back().answer;
}

std::optional<std::string> QtDialogs::inputBox(std::string_view prompt, std::string_view title,
                                               std::string_view defaultText) {
  QInputDialog dialog;
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(displayText(title));
  dialog.setLabelText(displayText(prompt));
  dialog.setTextValue(
      QString::fromUtf8(defaultText.data(), static_cast<qsizetype>(defaultText.size())));
  // Cancel, or a dialog ended by a failure, gives nullopt; OK gives the text, which may be empty.
  if (runDialog(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

std::optional<std::string> QtDialogs::openFile(const os::FileOpenRequest& request) {
  // An empty initial folder starts the dialog in the current working directory.
  QFileDialog dialog(
      nullptr, QString::fromStdString(request.title),
      QString::fromStdString(request.initialFolder.empty() ? QDir::currentPath().toStdString()
                                                           : request.initialFolder));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // With "no validate" a typed name that does not exist is taken as it is.
  dialog.setFileMode((request.flags & 256) ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters;
  // A "*" or "?" anywhere in the file name makes it a filter pattern rather than a name to
  // preselect.
  const bool wildcardName = request.fileName.find_first_of("*?") != std::string::npos;
  // A wildcard file name filters the list first, as the classic dialog does with it.
  if (wildcardName)
    filters << QString::fromStdString(qtNameFilter({request.fileName, request.activePatterns()}));
  for (const os::FileFilter& f : request.filters)
    filters << QString::fromStdString(qtNameFilter(f));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // With a wildcard name its own filter, index 0, is chosen; otherwise selectedFilter is used,
    // negative values become 0, and value() falls back to the first filter when the index is past
    // the end (three filters, index 5: the first).
    const int selected = wildcardName ? 0 : std::max(0, request.selectedFilter);
    dialog.selectNameFilter(filters.value(selected, filters.front()));
  }
  if (!request.defaultExt.empty())
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
  // Only a plain name is preselected; a wildcard name is already used as the first filter.
  if (!request.fileName.empty() && !wildcardName)
    dialog.selectFile(QString::fromStdString(request.fileName));
  // Only the first selected file is returned; a cancel or an empty selection gives nullopt.
  if (runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtDialogs::pick(std::string_view kind, std::string_view prompt,
                                           const std::vector<std::string>& options) {
  return pickChecked(kind, prompt, options, {});
}

std::optional<std::string> QtDialogs::pickChecked(std::string_view kind, std::string_view prompt,
                                                  const std::vector<std::string>& options,
                                                  const AnswerCheck& check) {
  // MapInfo's locate-file dialog: a file dialog on the missing file's folder.
  if (kind == "locate file") {
    // The first option is the path of the missing file; the dialog opens on its folder, and with
    // no options the start folder is empty.
    const std::string missing = options.empty() ? std::string() : options.front();
    QFileDialog dialog(nullptr, displayText(prompt),
                       QString::fromStdString(
                           std::filesystem::path(missing).parent_path().string()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Both spellings of the extension are listed.
    dialog.setNameFilters({"MapInfo tables (*.tab *.TAB)", "All files (*)"});
    if (runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
  }
  QDialog dialog;
  // The title comes from App::title(), not from kind.
  dialog.setWindowTitle(QString::fromStdString(App::title()));
  // The layout and widgets are parented to the dialog, which owns them and deletes them when it
  // goes out of scope.
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(displayText(prompt), &dialog);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  auto* choice = new QComboBox(&dialog);
  // Editable, so an answer need not be one of the options; with no options it acts as a plain text
  // field.
  choice->setEditable(true);
  for (const std::string& o : options) choice->addItem(QString::fromStdString(o));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // An empty message, or no check at all, accepts the current text.
    const std::string message = check ? check(choice->currentText().toStdString()) : "";
    if (message.empty()) {
      dialog.accept();
      return;
    }
    // The dialog stays open over its message.
    QMessageBox box(&dialog);
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(message));
    box.setWindowTitle(dialog.windowTitle());
    box.addButton(QMessageBox::Ok);
    // execDialog, not runDialog: any failure stays pending until the pick dialog's own runDialog
    // rethrows it.
    execDialog(box);
  });
  // Cancel rejects at once, without running the check.
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(choice);
  layout->addWidget(buttons);
  if (runDialog(dialog) != QDialog::Accepted) return std::nullopt;
  // The answer is the combo box's current text, read after the dialog closed.
  return choice->currentText().toStdString();
}

}  // namespace platform::qt
