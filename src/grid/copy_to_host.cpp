// A MapX host's map and the view map the floating window edits: createlayer copies one host
// layer into the view map while the grid loads, copytomap2 carries the view map back to the
// host's map on OK (the change log replayed, then every layer's settings, style and labels).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
#include "platform/text.h"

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

// Makes the logged changes on the host's map. Each change made leaves the log, so that after a
// failure the next OK goes on from the change that failed.
void replayViewChanges(Map& host) {
  SharedState& s = state;
  auto layers = host.layers();
  int32_t done = 0;
  const auto dropDone = [&] {
    for (int32_t i = done + 1; i <= s.gViewChangeCount; ++i) {
      const auto from = static_cast<size_t>(i);
      const auto to = static_cast<size_t>(i - done);
      s.gViewChangeOp[to] = s.gViewChangeOp[from];
      s.gViewChangeLayer[to] = s.gViewChangeLayer[from];
      s.gViewChangeTo[to] = s.gViewChangeTo[from];
      s.gViewChangeFile[to] = s.gViewChangeFile[from];
    }
    s.gViewChangeCount -= done;
  };
  try {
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
      done = i;
    }
  } catch (...) {
    dropDone();
    throw;
  }
  dropDone();
}

// The settings of one layer that did not reach the host's map: each failure logged with the
// layer and the setting, and listed for the one message of the whole copy.
class NotCopied {
 public:
  explicit NotCopied(std::vector<std::string>& list) : list_(list) {}
  void setLayer(std::string layer) { layer_ = std::move(layer); }
  // Runs one step of the copy; a failure is noted against `setting`. False after a failure.
  template <typename Body>
  bool step(std::string_view setting, Body&& body) {
    return trapped(std::forward<Body>(body), [&](const std::string& error) {
      writelog("From copytomap2 " + layer_ + " " + std::string(setting) + " " + error);
      note(setting);
    });
  }
  // A step that traps and logs its own failures (its answer False).
  void noteUnless(bool copied, std::string_view setting) {
    if (copied) return;
    writelog("From copytomap2 " + layer_ + " " + std::string(setting) + " not copied");
    note(setting);
  }

 private:
  void note(std::string_view setting) {
    list_.push_back(layer_ + ": " + std::string(setting));
  }
  std::vector<std::string>& list_;
  std::string layer_;
};

// The label settings of the view layer's labels `lv` written to the host layer's labels
// (gLabelProps), each shown in the grid's current row as it goes.
void copyLabelSettings(const LabelProps& lv, NotCopied& failed) {
  const auto set = [&](std::string_view column, const Variant& value) {
    failed.noteUnless(setpropandcell(column, value, true), platform::lower(column));
  };
  set("Label duplicate", Variant(lv.duplicate()));
  set("Label zoom", Variant(lv.labelZoom()));
  set("Label count", Variant(lv.labelMax()));
  set("Label zoom max", Variant(lv.labelZoomMax()));
  set("Label zoom min", Variant(lv.labelZoomMin()));
  set("Label line", Variant(static_cast<int16_t>(lv.lineType())));
  set("Label line style", Variant(false));
  set("Label visible", Variant(lv.visible()));
  set("Label overlap", Variant(lv.overlap()));
  set("Label rotate", Variant(lv.parallel()));
  set("Label partial", Variant(lv.partialSegments()));
  set("Label offset", Variant(lv.offset()));
}

// One layer's settings, style and labels from the view layer v to the host layer h. Each
// member is copied on its own: one that fails is noted and the copy goes on with the next.
void copyLayer(std::shared_ptr<Map> host, std::shared_ptr<Layer> h, std::shared_ptr<Layer> v,
               bool earlier, NotCopied& failed) {
  SharedState& s = state;
  const auto mark = [&](const char* m) {
    if (earlier) s.gErrMark = m;
  };
  s.gLayerKind = static_cast<int16_t>(v->type());
  s.gFeatureType = GetFeatureType();
  failed.step("visible", [&] { h->setVisible(v->visible()); });
  mark("5");
  if (s.gLayerKind == kLayerKindNormal) {
    failed.step("selectable", [&] { h->setSelectable(v->selectable()); });
    failed.step("autolabel", [&] { h->setAutoLabel(v->autoLabel()); });
  }
  mark("6");
  failed.step("zoom layer", [&] { h->setZoomLayer(v->zoomLayer()); });
  failed.step("zoom min", [&] { h->setZoomMin(v->zoomMin()); });
  failed.step("zoom max", [&] { h->setZoomMax(v->zoomMax()); });
  if (s.gLayerKind != kLayerKindNormal) return;
  s.gErrMark = "7";
  failed.step("editable", [&] { h->setEditable(v->editable()); });
  mark("8");
  failed.step("override", [&] { h->setOverrideStyle(v->overrideStyle()); });
  mark("9");
  failed.step("show nodes", [&] { h->setShowNodes(v->showNodes()); });
  failed.step("show directions", [&] { h->setShowLineDirection(v->showLineDirection()); });
  failed.step("show centroids", [&] { h->setShowCentroids(v->showCentroids()); });
  s.gErrMark = "10";
  std::shared_ptr<LayerProps> from = v;
  std::shared_ptr<LayerProps> to = h;
  failed.noteUnless(copystyle(from, to), "style");
  std::shared_ptr<LabelProps> lv;
  const bool labels = failed.step("label properties", [&] {
    s.gLabelProps = h->labelProperties();
    lv = v->labelProperties();
    must(lv);
    must(s.gLabelProps);
  });
  if (!labels) return;
  s.gErrMark = "11";
  copyLabelSettings(*lv, failed);
  failed.step("label orient", [&] { s.gLabelProps->setPosition(lv->position()); });
  std::shared_ptr<LabelProps> hostLabels = s.gLabelProps;
  failed.noteUnless(CopyDatasets(from, lv, host, to, hostLabels, false), "label dataset");
  s.gErrMark = "12";
  failed.step("label font", [&] { copyTextStyle(must(lv->style()), hostLabels); });
}

// The one message of a copy that did not go through whole.
void tellNotCopied(const std::vector<std::string>& failed) {
  constexpr size_t kListed = 20;
  std::string list;
  for (size_t i = 0; i < failed.size() && i < kListed; ++i) list += "\r\n" + failed[i];
  if (failed.size() > kListed)
    list += "\r\n... and " + std::to_string(failed.size() - kListed) + " more (see the log)";
  platform::os::dialogs().MsgBox(
      "Orvane error: the changes could not all be copied; the map may be partly changed. "
      "Not copied:" +
          list + "\r\nPress OK to try again once the cause is put right, or Cancel.",
      platform::os::kMbOk);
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
  std::vector<std::string> notCopied;
  NotCopied failed(notCopied);
  std::string at = "the layer list";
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
    for (int32_t layer = 1; layer <= s.gLayerCount; ++layer) {
      at = "layer " + platform::mbPlain(int64_t{layer}) + " and those below it";
      std::shared_ptr<Layer> h = host->layers()->item(layer);
      s.gProps = h;
      s.gErrMark = "3";
      std::shared_ptr<Layer> v = view->layers()->item(layer);
      s.gErrMark = "4";
      failed.setLayer(v->name());
      // The label cells that depend on the layer's kind read its row and its feature type.
      lyrGrid().setRow(layertorow(layer));
      copyLayer(host, h, v, earlier, failed);
    }
    s.gErrMark = "21";
    at = "the map's redraw";
    host->setAutoRedraw(true);
    if (notCopied.empty()) return true;
    tellNotCopied(notCopied);
    return false;
  };
  bool complete = false;
  trapped([&] { complete = copy(); },
          [&](const std::string& error) {
            writelog("From copytomap2 " + s.gErrMark + " " + error);
            // The user learns what was left, and sees the host's map as it is.
            notCopied.push_back(at + ": " + error);
            tellNotCopied(notCopied);
            goOn([&] {
              if (host) host->setAutoRedraw(true);
            });
          });
  // The window stays open for another OK or Cancel when the copy is not whole.
  if (!complete) goOn([] { lyrGrid().setRedraw(true); });
  return complete;
}

}  // namespace tessaly
