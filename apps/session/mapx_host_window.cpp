// The MapX host's main window: the map drawn by the stand-in, the command and the status line.
#include "session/mapx_host_window.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include "session/host_session.h"
#include "standins/mapx/map.h"

namespace tessaly::apps {
namespace {

// The host's map, drawn at the widget's size whenever the map repaints.
class HostMapView : public QWidget {
 public:
  HostMapView(std::shared_ptr<standins::mapx::MapObject> map, QWidget* parent)
      : QWidget(parent), map_(std::move(map)) {
    setMinimumSize(320, 240);
    map_->setRepaintListener([this] { update(); });
  }
  ~HostMapView() override { map_->setRepaintListener(nullptr); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, map_->render(width(), height()));
  }

 private:
  std::shared_ptr<standins::mapx::MapObject> map_;
};

}  // namespace

std::unique_ptr<QWidget> showMapXHostWindow(HostSession& session) {
  auto window = std::make_unique<QWidget>();
  standins::mapx::HostApplication& host = session.mapx();
  window->setWindowTitle(QString::fromStdString("MapX host - " + host.caption()));
  auto* layout = new QVBoxLayout(window.get());
  auto* command = new QPushButton(QString::fromUtf8("Layer Control…"), window.get());
  command->setObjectName("LayerControl");
  auto* map = new HostMapView(host.map(), window.get());
  auto* status = new QLabel(window.get());
  status->setObjectName("status");
  layout->addWidget(command, 0, Qt::AlignLeft);
  layout->addWidget(map, 1);
  layout->addWidget(status);
  QObject::connect(command, &QPushButton::clicked, window.get(),
                   [&session, &host, command, status, map] {
    // The command is greyed while its layer window is open.
    command->setEnabled(false);
    session.startProgram();
    command->setEnabled(true);
    status->setText(QString::fromStdString(host.status()));
    map->update();
  });
  window->resize(660, 560);
  window->show();
  return window;
}

}  // namespace tessaly::apps
