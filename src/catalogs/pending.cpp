// Catalog procedures that other subsystems already call and that are built with the catalogs.
// Until then each logs that it is not yet available and changes nothing.
#include "catalogs/services.h"

#include "core/log.h"
#include "core/state.h"

namespace tessaly {

void findcatalogtable() {
  notYetAvailable("findcatalogtable");
}
void Opensymcat() {
  notYetAvailable("Opensymcat");
}

void TablesPackDefinition() {
  notYetAvailable("TablesPackDefinition");
}
void packtableclick() {
  notYetAvailable("packtableclick");
}

void AppendRowClick() {
  notYetAvailable("AppendRowClick");
}
void deleterowclick() {
  notYetAvailable("deleterowclick");
}
void insertrowclick() {
  notYetAvailable("insertrowclick");
}
std::string doublequotes(std::string_view text) {
  notYetAvailable("doublequotes");
  return std::string(text);
}

bool LoadWorkspaceView(platform::controls::Node*) {
  notYetAvailable("LoadWorkspaceView");
  return false;
}
void SaveWorkspaceView() {
  notYetAvailable("SaveWorkspaceView");
}
void RunWorkspace() {
  notYetAvailable("RunWorkspace");
}
void StepWorkspace() {
  notYetAvailable("StepWorkspace");
}
void ValidateOpenTables() {
  notYetAvailable("ValidateOpenTables");
}


void ShowSym() {
  notYetAvailable("ShowSym");
}
std::string GetCustSymDir(const std::string&) {
  notYetAvailable("GetCustSymDir");
  return {};
}
void UpdateSelectedSyms() {
  notYetAvailable("UpdateSelectedSyms");
}

}  // namespace tessaly
