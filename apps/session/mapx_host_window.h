// The stand-in MapX host application on screen: a main window holding the host's map, the
// command "Layer Control…" and a status line with the last result. Built into the
// tessaly_session library, which links tessaly_qt and the MapX stand-in.
#pragma once

#include <QWidget>
#include <memory>

namespace tessaly::apps {

class HostSession;

// Shows the host's window for a MapX session. The command runs the session's RunLayer call
// (the program's floating window takes over until it closes), then shows the answer and draws
// the map again. The window must go before the session does.
std::unique_ptr<QWidget> showMapXHostWindow(HostSession& session);

}  // namespace tessaly::apps
