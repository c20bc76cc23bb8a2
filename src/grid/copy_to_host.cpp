// A MapX host's map and the view map the floating window edits: createlayer copies one host
// layer into the view map while the grid loads, copytomap2 carries the view map back to the
// host's map on OK (the change log replayed, then every layer's settings, style and labels).
#include <memory>
#include <string>

#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::mapx::LabelProps;
using platform::mapx::Layer;
using platform::mapx::LayerProps;
using platform::mapx::Map;

using platform::must;

std::shared_ptr<Map> hostMapObject() {
  auto map = std::dynamic_pointer_cast<Map>(state.gMapper);
  if (!map) platform::raise(platform::err::kObjectNotSet);
  return map;
}

// The layer count the host's map will have once the logged changes are made to it.
int32_t countAfterReplay(int32_t hostCount) {
  const SharedState& s = state;
  int32_t count = hostCount;
  for (int32_t i = 1; i <= s.gViewChangeCount; ++i) {
    const std::string& op = s.gViewChangeOp[static_cast<size_t>(i)];
    if (op == "add") ++count;
    if (op == "remove") --count;
  }
  return count;
}

void replayViewChanges(Map& host) {
  const SharedState& s = state;
  auto layers = host.layers();
  for (int32_t i = 1; i <= s.gViewChangeCount; ++i) {
    const auto e = static_cast<size_t>(i);
    const std::string& op = s.gViewChangeOp[e];
    if (op == "remove") {
      must(layers).remove(int32_t{s.gViewChangeLayer[e]});
    } else if (op == "add") {
      must(layers).add(std::string_view(s.gViewChangeFile[e]), s.gViewChangeLayer[e]);
    } else if (op == "move") {
      must(layers).move(s.gViewChangeLayer[e], s.gViewChangeTo[e]);
    }
  }
}

// The label settings of the view layer's labels `lv` written to the host layer's labels
// (gLabelProps), each shown in the grid's current row as it goes.
void copyLabelSettings(const LabelProps& lv) {
  setpropandcell("Label duplicate", Variant(lv.duplicate()), true);
  setpropandcell("Label zoom", Variant(lv.labelZoom()), true);
  setpropandcell("Label count", Variant(lv.labelMax()), true);
  setpropandcell("Label zoom max", Variant(lv.labelZoomMax()), true);
  setpropandcell("Label zoom min", Variant(lv.labelZoomMin()), true);
  setpropandcell("Label line", Variant(static_cast<int16_t>(lv.lineType())), true);
  setpropandcell("Label line style", Variant(false), true);
  setpropandcell("Label visible", Variant(lv.visible()), true);
  setpropandcell("Label overlap", Variant(lv.overlap()), true);
  setpropandcell("Label rotate", Variant(lv.parallel()), true);
  setpropandcell("Label partial", Variant(lv.partialSegments()), true);
  setpropandcell("Label offset", Variant(lv.offset()), true);
}

// One layer's settings, style and labels from the view layer v to the host layer h.
void copyLayer(std::shared_ptr<Map> host, std::shared_ptr<Layer> h, std::shared_ptr<Layer> v,
               bool earlier) {
  SharedState& s = state;
  const auto mark = [&](const char* m) {
    if (earlier) s.gErrMark = m;
  };
  s.gLayerKind = static_cast<int16_t>(v->type());
  h->setVisible(v->visible());
  mark("5");
  if (s.gLayerKind == kLayerKindNormal) {
    h->setSelectable(v->selectable());
    h->setAutoLabel(v->autoLabel());
  }
  mark("6");
  h->setZoomLayer(v->zoomLayer());
  h->setZoomMin(v->zoomMin());
  h->setZoomMax(v->zoomMax());
  if (s.gLayerKind != kLayerKindNormal) return;
  s.gErrMark = "7";
  h->setEditable(v->editable());
  mark("8");
  h->setOverrideStyle(v->overrideStyle());
  mark("9");
  s.gErrMark = "10";
  std::shared_ptr<LayerProps> from = v;
  std::shared_ptr<LayerProps> to = h;
  copystyle(from, to);
  s.gLabelProps = h->labelProperties();
  std::shared_ptr<LabelProps> lv = v->labelProperties();
  s.gErrMark = "11";
  copyLabelSettings(must(lv));
  must(s.gLabelProps).setPosition(lv->position());
  std::shared_ptr<LabelProps> hostLabels = s.gLabelProps;
  CopyDatasets(from, lv, host, to, hostLabels, false);
  s.gErrMark = "12";
  copyTextStyle(must(lv->style()), hostLabels);
}

}  // namespace

void createlayer(const std::shared_ptr<Map>& map, int32_t position,
                 const std::shared_ptr<Layer>& source) {
  leaveOnError("Error from createlayer: ", [&] {
    auto li = std::dynamic_pointer_cast<platform::mapx::LayerInfo>(
        platform::createObject(platform::mapx::kLayerInfoProgId));
    if (!li) platform::raise(platform::err::kObjectNotSet);
    const Layer& src = must(source);
    li->setType(src.type());
    li->addParameter("Name", Variant(src.name()));
    auto layers = must(map).layers();
    if (src.type() == platform::mapx::kLayerTypeGrid) {
      must(layers).add(std::string_view(src.fileSpec()), position);
      return;
    }
    if (src.type() == platform::mapx::kLayerTypeUserDraw ||
        src.fileSpec().find('~') != std::string::npos) {
      li->setType(platform::mapx::kLayerInfoTypeTemporary);
      auto features = src.allFeatures();
      if (must(features).count() > 0) {
        li->addParameter("Features", Variant(std::static_pointer_cast<platform::Object>(features)));
        must(layers).add(li, position);
      } else {
        must(layers).createLayer(src.name(), "", position);
      }
      return;
    }
    li->addParameter("FileSpec", Variant(src.fileSpec()));
    must(layers).add(li, position);
  });
}

bool copytomap2() {
  SharedState& s = state;
  if (s.gMapInfoMode) return true;
  const bool earlier = platform::App::isEarlierBuild();
  std::shared_ptr<Map> host;
  const auto copy = [&] {
    host = hostMapObject();
    auto view = viewMap();
    // A log that does not lead from the host's layers to the view's would write each view
    // layer's settings onto another host layer: the host's map is left as it is.
    const int32_t expected = countAfterReplay(must(host->layers()).count());
    const int32_t viewCount = must(view->layers()).count();
    if (expected != viewCount) {
      platform::os::dialogs().MsgBox(
          "Orvane error: Layer mismatch on save (changes too complex) " +
              platform::mbPlain(int64_t{expected}) + " " + platform::mbPlain(int64_t{viewCount}),
          platform::os::kMbOk);
      return false;
    }
    host->setAutoRedraw(false);
    s.gErrMark = "1";
    lyrGrid().setRedraw(false);
    s.gErrMark = "2";
    replayViewChanges(*host);
    s.gApplyEdits = true;
    for (int32_t i = 1; i <= s.gLayerCount; ++i) {
      std::shared_ptr<Layer> h = host->layers()->item(i);
      s.gProps = h;
      s.gErrMark = "3";
      std::shared_ptr<Layer> v = view->layers()->item(i);
      s.gErrMark = "4";
      copyLayer(host, h, v, earlier);
    }
    s.gErrMark = "21";
    host->setAutoRedraw(true);
    return true;
  };
  bool complete = false;
  trapped([&] { complete = copy(); },
          [&](const std::string& error) {
            writelog("From copytomap2 " + s.gErrMark + " " + error);
            // The user learns that the host's map was left half-way, and sees it as it is.
            platform::os::dialogs().MsgBox(
                "Orvane error: the changes could not all be copied; the map may be partly "
                "changed",
                platform::os::kMbOk);
            goOn([&] {
              if (host) host->setAutoRedraw(true);
            });
          });
  return complete;
}

}  // namespace tessaly
