// Grid rows and layer numbers.
#include "grid/services.h"

#include "core/codes.h"
#include "core/state.h"

namespace tessaly {
namespace {

bool cosmeticRowShown() {
  return state.gMapInfoMode && state.gGridKind == kLayerGrid;
}
}  // namespace

int32_t layertorow(int32_t layer) {
  return cosmeticRowShown() ? layer + 1 : layer;
}

int32_t rowtolayer(int32_t row) {
  return cosmeticRowShown() ? row - 1 : row;
}

}  // namespace tessaly
