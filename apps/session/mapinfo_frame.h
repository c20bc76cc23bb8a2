// The stand-in MapInfo's main window on screen for the tessaly program: a real window that
// mirrors MapInfo's frame record and shows its document windows, kept in step with the session.
// Built into the tessaly_session library (apps/session/*.cpp), which links tessaly_qt and
// tessaly_standin_mapinfo.
#pragma once

#include <QWidget>
#include <memory>

namespace standins::mapinfo {
class Session;
}

// Shows MapInfo's frame as its record has it (place, size, state, status bar) and keeps it
// there both ways: the person's moves, sizes and state changes are the session's user actions,
// and so is a left press on a document window, which activates it.
// Its client area is repainted whenever a call into the session or a window change may have
// changed what it shows. The window must go before the session does.
std::unique_ptr<QWidget> showMapInfoFrame(standins::mapinfo::Session& session);
