// The label-properties cell's switch: a layer's labels on or off and, when they go on, the pick
// of their text style. Beside MapInfo the companion opens MapInfo's text style dialog and its
// answer comes back through the callback; a MapX host picks at once and draws an "Ab" sample.
#include <memory>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/os/window_manager.h"

namespace tessaly {
namespace {}  // namespace

void setlabelprops(std::shared_ptr<platform::mapx::LabelProps>& labelObj, int32_t& layer,
                   bool& toggle) {
  leaveOnError("Error from setlabelprops ", [&] {
    SharedState& s = state;
    platform::controls::FlexGrid& grid = lyrGrid();
    const int16_t col = getcolnum("Label Properties");
    grid.setCol(col);
    if (!labelObj) platform::raise(platform::err::kObjectNotSet);
    platform::mapx::LabelProps& labels = *labelObj;
    // Beside MapInfo the label style is its font clause; a MapX host's is a Style object.
    std::string clause;
    std::shared_ptr<platform::mapx::Style> style;
    if (s.gMapInfoMode) {
      clause = labels.get("Style").toString();
    } else {
      style = std::dynamic_pointer_cast<platform::mapx::Style>(labels.style());
      if (!style) platform::raise(platform::err::kObjectNotSet);
    }
    if (toggle) labels.setVisible(!labels.visible());
    if (!labels.visible()) {
      grid.setCellPicture(holderPicture(layerControl("TxtStyleOffPic")));
      return;
    }
    if (toggle) {
      if (s.gMapInfoMode) {
        mapInfo().Do("Set Application Window " +
                     platform::mbSigned(int64_t{layerControl("MapInfoFrame").hWnd()}));
        s.gGridReady = false;
        // The earlier build asks the companion without probing MapInfo first.
        if (!platform::App::isEarlierBuild() &&
            !MIactive("MapInfo currently busy or dialog active. Style change abandoned."))
          return;
        // The answer applies to the rows selected now, whatever the selection is by then, as long
        // as the grid still shows them.
        keepPickRows(listedRows());
        s.gPickFeatureType = kFeatureText;
        companion().Do("Dialog " + platform::mbPlain(int64_t{kFeatureText}) + " " + clause);
        return;
      }
      style->pickText();
      labels.setStyle(*style);
    }
    if (s.gMapInfoMode) return;
    // The "Ab" sample in the label font, drawn in memory so that the clipboard is left alone.
    const std::shared_ptr<platform::mapx::Font> font = style->textFont();
    if (!font) platform::raise(platform::err::kObjectNotSet);
    const double points = font->size();
    Resize_RowCol(layer, col, static_cast<int32_t>(20 * points), static_cast<int32_t>(40 * points));
    const int32_t width = grid.colWidth(col) / platform::os::kTwipsPerPixel;
    const int32_t height = grid.rowHeight(layertorow(layer)) / platform::os::kTwipsPerPixel;
    grid.setCellPicture(style->exportSample(platform::mapx::SampleKind::Text, width, height, "Ab",
                                            platform::mapx::kWhite));
  });
}

}  // namespace tessaly
