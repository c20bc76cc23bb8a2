// The log line of procedures that are not built yet, and the host link's own procedures still
// to come (window attach, OK and Cancel, shut-down, docked placement): each logs that it is
// not yet available and changes nothing.
#include "host/pending.h"

#include <string>

#include "host/docked_placement.h"
#include "host/log.h"
#include "host/shutdown.h"
#include "host/window_attach.h"

namespace tessaly {

void notYetAvailable(std::string_view procedure) noexcept {
  try {
    writelog(std::string(procedure) + ": not yet available");
  } catch (...) {
    // Building the line failed; there is nothing to report it to.
  }
}

void InitialiseNewMap() {
  notYetAvailable("InitialiseNewMap");
}
void InitialiseNewLayout() {
  notYetAvailable("InitialiseNewLayout");
}
void InitialiseNewTable() {
  notYetAvailable("InitialiseNewTable");
}
void setupmapgrid() {
  notYetAvailable("setupmapgrid");
}
void setuplayoutgrid() {
  notYetAvailable("setuplayoutgrid");
}
void setuptablegrid() {
  notYetAvailable("setuptablegrid");
}
void LoadMapGrid2() {
  notYetAvailable("LoadMapGrid2");
}
void saveclosemap() {
  notYetAvailable("saveclosemap");
}
void savecloseLayout() {
  notYetAvailable("savecloseLayout");
}
void DiscardCloseMap() {
  notYetAvailable("DiscardCloseMap");
}
void RefreshMap() {
  notYetAvailable("RefreshMap");
}
void enablegrid() {
  notYetAvailable("enablegrid");
}
void disablegrid() {
  notYetAvailable("disablegrid");
}

void okclick() {
  notYetAvailable("okclick");
}
void cancelclick() {
  notYetAvailable("cancelclick");
}
void unloadform() {
  notYetAvailable("unloadform");
}

void PositionDocked(bool, bool) {
  notYetAvailable("PositionDocked");
}

}  // namespace tessaly
