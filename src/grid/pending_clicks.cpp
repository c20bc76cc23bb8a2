// The layer grid's click, the toggle cycle and the selected-rows list, which come with the
// grid's click handling. Until then each logs that it is not yet available.
#include "grid/services.h"

#include "host/pending.h"

namespace tessaly {

void Layergridclick() {
  notYetAvailable("Layergridclick");
}
void dotoggles() {
  notYetAvailable("dotoggles");
}
void togglecell(std::string_view, bool) {
  notYetAvailable("togglecell");
}
void togglestyle() {
  notYetAvailable("togglestyle");
}
void placetogglepic() {
  notYetAvailable("placetogglepic");
}
void showtogglepic() {
  notYetAvailable("showtogglepic");
}
void UpdateGridSelection(int32_t) {
  notYetAvailable("UpdateGridSelection");
}
bool isselrow(int32_t) {
  notYetAvailable("isselrow");
  return false;
}

}  // namespace tessaly
