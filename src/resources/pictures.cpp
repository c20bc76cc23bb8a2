// The program's pictures by control name, drawn once on first use, and the picture holders of
// the layer windows.
#include "resources/pictures.h"

#include <charconv>
#include <string>
#include <unordered_map>

#include "platform/automation/error.h"
#include "platform/controls/check_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/image.h"
#include "platform/controls/option_button.h"
#include "platform/controls/picture_box.h"
#include "platform/text.h"
#include "resources/picture_table.h"

namespace tessaly {
namespace {

using platform::controls::ControlDesign;
using platform::controls::Kind;

// Looked up by every picture control at each load of a window.
using Entries = std::unordered_map<std::string, PictureEntry, platform::IHash, platform::IEqual>;

// The table is built on the first call and kept for the program's life. emplace keeps the first
// entry for a name, so a header picture wins over a cell or overlay picture with the same name.
const Entries& entries() {
  static const auto table = [] {
    Entries all;
    for (auto family : {headerPictures, cellPictures, overlayPictures})
      for (PictureEntry& entry : family()) all.emplace(std::string(entry.name), entry);
    return all;
  }();
  return table;
}

// "LabOrient(3)" is the name LabOrient and the element 3.
std::string_view splitIndex(std::string_view name, int32_t& index) {
  // The name splits only when it ends in ')', has a '(' before it, and the text between is a whole
  // integer. Otherwise the name is returned unchanged and `index` is untouched. For
  // "LabOrient(3)", open is 9, 3 is parsed, and "LabOrient" is returned.
  if (name.empty() || name.back() != ')') return name;
  const size_t open = name.rfind('(');
  if (open == std::string_view::npos) return name;
  int32_t parsed = 0;
  const char* first = name.data() + open + 1;
  const char* last = name.data() + name.size() - 1;
  const auto [end, error] = std::from_chars(first, last, parsed);
  // The `end != last` check rejects trailing junk such as "(3x)"; an empty "()" fails to parse.
  if (error != std::errc{} || end != last) return name;
  index = parsed;
  return name.substr(0, open);
}

// The picture holders of both layer windows: name and, for arrays, the element count.
struct Holder {
  std::string_view name;
  int32_t elements = 0;
  std::string_view toolTip = {};
};

// Each holder becomes hidden Image controls, one for each element when a count is given. A count
// on a name whose table entry has 0 elements (CollapseColsPic's 7) gives every element the same
// picture.
constexpr Holder kHolders[] = {
    // The layer grid's header pictures.
    {"DragLayerPic"},
    {"VisiblePic"},
    {"ShowNodesPic"},
    {"ShowLinesPic"},
    {"ShowCentroidsPic"},
    {"SelectablePic"},
    {"EditablePic"},
    {"FasteditPic"},
    {"UndoPic"},
    {"RdOnlyPic"},
    {"AutolabelPic"},
    {"StylePic"},
    {"StyleOridePic"},
    {"zoomlayerPic"},
    {"ZoomLayerMinPic"},
    {"ZoomLayerMaxPic"},
    {"LabelPropPic"},
    {"Labeloverlappic"},
    {"LabelDuplicatepic"},
    {"Labelpartialpic"},
    {"LabelCountPic"},
    {"Labelorientpic"},
    {"LabelRotatePic"},
    {"Labeloffsetpic"},
    {"Labellinepic"},
    {"LabelLineStylePic"},
    {"LabelZoomPic"},
    {"LabelZoomMinPic"},
    {"LabelZoomMaxPic"},
    {"InfoPic"},
    {"FileSpecPic"},
    {"CoordsysPic"},
    {"UserInfoPic"},
    {"UserEvalPic"},
    // The layout and table grids' header pictures.
    {"X1BndsPic"},
    {"X2BndsPic"},
    {"Y1BndsPic"},
    {"Y2BndsPic"},
    {"CXBndsPic"},
    {"CYBndsPic"},
    {"FillFramePic"},
    {"Style1Pic"},
    // Cell pictures.
    {"Image1"},
    {"Image2"},
    {"Image1gray"},
    {"Image2Gray"},
    {"Linestylelinepic"},
    {"Linestylearrowpic"},
    {"LabelVisOnPic"},
    {"LabelVisZmPic"},
    {"LabelOrient", 9},
    {"RgnStyleOffPic"},
    {"RgnStylePic"},
    {"LineStyleOffPic"},
    {"LinestylePic"},
    {"SymStyleOffPic"},
    {"SymStylePic"},
    {"TxtStyleOffPic"},
    {"TxtStylePic"},
    {"FrmStylePic"},
    {"DynStylePic"},
    {"EditedPic"},
    {"QueryTabPic"},
    {"QueryTab_EditedPic", 0, "Layer has unsaved changes"},
    {"Tick"},
    {"Cross"},
    {"ExeStep"},
    {"Skip"},
    // Overlays, which the program shows at run time.
    {"ToggleStatusPic", 4, "Layer property toggle status"},
    {"CollapseColsPic", 7, "Double click the column header to collapse columns"},
    {"ExpandColsPic", 7, "Double click the column header to expand columns"},
};

std::string designKey(const ControlDesign& design, const char* prop) {
  const auto it = design.props.find(prop);
  // An absent property gives an empty string, which callers treat as no picture.
  return it == design.props.end() ? std::string() : it->second.toString();
}

// The picture a design value names for a control; 53 when the program has none.
platform::Picture namedPicture(const std::string& key, int32_t elementIndex) {
  int32_t index = elementIndex;
  // An explicit "(n)" in the key overrides the control's own index.
  const std::string_view name = splitIndex(key, index);
  platform::Picture picture = resourcePicture(name, index);
  // An unknown name or an out-of-range element throws kFileNotFound.
  if (!picture) throw platform::Error(platform::err::kFileNotFound, "no picture " + key);
  return picture;
}

}  // namespace

// Pictures are cached under the entry's own name, with "(n)" added for arrays. Single pictures
// ignore the index and share one cached picture. Unknown names and out-of-range elements return an
// empty Picture and cache nothing.
platform::Picture resourcePicture(std::string_view name, int32_t index) {
  static std::unordered_map<std::string, platform::Picture, platform::IHash, platform::IEqual>
      drawn;
  const std::string_view base = splitIndex(name, index);
  const auto it = entries().find(base);
  if (it == entries().end()) return {};
  const PictureEntry& entry = it->second;
  if (entry.elements > 0 && (index < 0 || index >= entry.elements)) return {};
  const int32_t element = entry.elements > 0 ? index : 0;
  std::string key = std::string(entry.name);
  if (entry.elements > 0) key += "(" + std::to_string(element) + ")";
  // operator[] creates an empty slot, so a picture is drawn only while its slot is still empty,
  // and later calls reuse it.
  platform::Picture& picture = drawn[key];
  if (!picture) picture = entry.draw(element).picture("resource:" + key);
  return picture;
}

std::vector<ControlDesign> pictureHolderDesigns() {
  std::vector<ControlDesign> designs;
  for (const Holder& holder : kHolders) {
    const int32_t count = holder.elements > 0 ? holder.elements : 1;
    for (int32_t i = 0; i < count; ++i) {
      // Non-array holders get index −1. Their Picture property is the bare name, so the control's
      // index selects the element when pictures are loaded.
      ControlDesign design(Kind::Image, std::string(holder.name), holder.elements > 0 ? i : -1);
      design.withToolTip(std::string(holder.toolTip))
          .with("Picture", platform::Variant(std::string(holder.name)))
          .hidden();
      designs.push_back(std::move(design));
    }
  }
  return designs;
}

void loadResourcePictures(platform::controls::Form& form) {
  namespace pc = platform::controls;
  // Designs without Picture or DownPicture are skipped, and so are controls the form has not
  // created. An empty Picture key clears the picture on images, boxes, buttons and options. Check
  // boxes keep their current picture in that case.
  for (const ControlDesign& design : form.design().controls) {
    const std::string key = designKey(design, "Picture");
    const std::string downKey = designKey(design, "DownPicture");
    if (key.empty() && downKey.empty()) continue;
    pc::Control* control = form.find(design.name, design.index);
    if (!control) continue;
    // namedPicture throws on a bad key and ends the loop part-way, leaving the controls before it
    // already set.
    const platform::Picture picture = key.empty() ? nullptr : namedPicture(key, design.index);
    if (auto* image = dynamic_cast<pc::Image*>(control)) {
      image->setPicture(picture);
    } else if (auto* box = dynamic_cast<pc::PictureBox*>(control)) {
      box->setPicture(picture);
    } else if (auto* button = dynamic_cast<pc::CommandButton*>(control)) {
      button->setPicture(picture);
    } else if (auto* option = dynamic_cast<pc::OptionButton*>(control)) {
      option->setPicture(picture);
    } else if (auto* check = dynamic_cast<pc::CheckBox*>(control)) {
      if (picture) check->setPicture(picture);
      if (!downKey.empty()) check->setDownPicture(namedPicture(downKey, design.index));
    } else {
      // Any other kind of control with a picture property stops the load with kMemberNotSupported.
      throw platform::Error(platform::err::kMemberNotSupported,
                            "no picture on control " + design.name);
    }
  }
}

}  // namespace tessaly
