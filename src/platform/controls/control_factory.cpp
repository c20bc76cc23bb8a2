// makeControl: the model of each control kind, built from its design.
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/common_dialog.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/frame.h"
#include "platform/controls/image.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/label.h"
#include "platform/controls/line.h"
#include "platform/controls/map_control.h"
#include "platform/controls/option_button.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/controls/timer.h"
#include "platform/controls/treeview.h"

namespace platform::controls {

// Builds one model per Kind from its design, and the caller owns the result. Each constructor
// reads its design values itself, as FlexGrid, CommonDialog and CommandButton do with applyDesign
// and their own properties. A new Kind needs its own case here.
std::unique_ptr<Control> makeControl(Form& form, const ControlDesign& d) {
  switch (d.kind) {
    // Every case forwards the same form and design; only the class differs.
    case Kind::FlexGrid: return std::make_unique<FlexGrid>(form, d);
    case Kind::TreeView: return std::make_unique<TreeView>(form, d);
    case Kind::ImageList: return std::make_unique<ImageList>(form, d);
    case Kind::CommonDialog: return std::make_unique<CommonDialog>(form, d);
    case Kind::ProgressBar: return std::make_unique<ProgressBar>(form, d);
    case Kind::Timer: return std::make_unique<Timer>(form, d);
    case Kind::Frame: return std::make_unique<Frame>(form, d);
    case Kind::Line: return std::make_unique<Line>(form, d);
    case Kind::Label: return std::make_unique<Label>(form, d);
    case Kind::PictureBox: return std::make_unique<PictureBox>(form, d);
    case Kind::Image: return std::make_unique<Image>(form, d);
    case Kind::CommandButton: return std::make_unique<CommandButton>(form, d);
    case Kind::CheckBox: return std::make_unique<CheckBox>(form, d);
    case Kind::OptionButton: return std::make_unique<OptionButton>(form, d);
    case Kind::TextBox: return std::make_unique<TextBox>(form, d);
    case Kind::ComboBox: return std::make_unique<ComboBox>(form, d);
    case Kind::RichTextBox: return std::make_unique<RichTextBox>(form, d);
    case Kind::MapControl: return std::make_unique<MapControl>(form, d);
  }
  // All 18 Kind values have a case above, so only a value outside the enumeration reaches this
  // line and gets nullptr.
  return nullptr;
}

}  // namespace platform::controls
