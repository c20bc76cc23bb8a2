// A MapX host's map and the view map the floating window edits: createlayer copies one host
// layer into the view map while the grid loads, copytomap2 carries the view map back to the
// host's map on OK (the change log replayed, then every layer's settings, style and labels).
#include <functional>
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

// What a copy wrote on the host's map, each write with the way back, so that a copy that does
// not go through whole leaves the host's map as it found it.
class PutBack {
 public:
  void add(std::string what, std::function<void()> back) {
    steps_.push_back({std::move(what), std::move(back)});
  }
  // Puts everything back, the last write first; answers what the host's map still holds
  // changed (each logged).
  std::vector<std::string> run() {
    std::vector<std::string> left;
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
      trapped(step->back, [&](const std::string& error) {
        writelog("From copytomap2 put back " + step->what + " " + error);
        left.push_back(step->what);
      });
    }
    steps_.clear();
    return left;
  }

 private:
  struct Step {
    std::string what;
    std::function<void()> back;
  };
  std::vector<Step> steps_;
};

// A free style holding the values of `from`, to put them back later.
std::shared_ptr<platform::mapx::Style> styleSnapshot(const platform::mapx::StyleProps& from) {
  auto copy = std::dynamic_pointer_cast<platform::mapx::Style>(
      platform::createObject(platform::mapx::kStyleProgId));
  if (!copy) platform::raise(platform::err::kObjectNotSet);
  copyStyleValues(from, [&]() -> platform::mapx::StyleProps& { return *copy; });
  return copy;
}

// The settings of a layer the host's map lost on the put-back of a removal, restored from the
// layer object that was removed.
void restoreRemovedLayer(Layer& to, const Layer& from) {
  to.setVisible(from.visible());
  to.setZoomLayer(from.zoomLayer());
  to.setZoomMin(from.zoomMin());
  to.setZoomMax(from.zoomMax());
  if (from.type() != kLayerKindNormal) return;
  to.setSelectable(from.selectable());
  to.setAutoLabel(from.autoLabel());
  to.setEditable(from.editable());
  to.setOverrideStyle(from.overrideStyle());
  to.setShowNodes(from.showNodes());
  to.setShowLineDirection(from.showLineDirection());
  to.setShowCentroids(from.showCentroids());
  to.setStyle(must(from.style()));
  const std::shared_ptr<LabelProps> fl = from.labelProperties();
  const std::shared_ptr<LabelProps> tl = to.labelProperties();
  if (!fl || !tl) return;
  tl->setVisible(fl->visible());
  tl->setDuplicate(fl->duplicate());
  tl->setOverlap(fl->overlap());
  tl->setLabelMax(fl->labelMax());
  tl->setLabelZoom(fl->labelZoom());
  tl->setLabelZoomMin(fl->labelZoomMin());
  tl->setLabelZoomMax(fl->labelZoomMax());
  tl->setLineType(fl->lineType());
  tl->setOffset(fl->offset());
  tl->setParallel(fl->parallel());
  tl->setPartialSegments(fl->partialSegments());
  tl->setPosition(fl->position());
  tl->setStyle(must(fl->style()));
}

// Makes the logged changes on the host's map, each with its way back.
void replayViewChanges(const std::shared_ptr<Map>& host, PutBack& undo) {
  SharedState& s = state;
  auto layers = host->layers();
  for (int32_t i = 1; i <= s.gViewChangeCount; ++i) {
    const auto e = static_cast<size_t>(i);
    const std::string& op = s.gViewChangeOp[e];
    const int32_t layer = s.gViewChangeLayer[e];
    if (op == "remove") {
      std::shared_ptr<Layer> gone = must(layers).item(layer);
      must(layers).remove(layer);
      undo.add("the removed layer " + gone->name(), [host, gone, layer] {
        std::shared_ptr<Map> map = host;
        createlayer(map, layer, gone);
        auto back = must(map->layers()).item(layer);
        if (!back || back->name() != gone->name()) platform::raise(platform::err::kObjectNotSet);
        restoreRemovedLayer(*back, *gone);
      });
    } else if (op == "add") {
      must(layers).add(std::string_view(s.gViewChangeFile[e]), layer);
      const std::string name = must(layers).item(layer)->name();
      undo.add("the added layer " + name, [layers, layer] { must(layers).remove(layer); });
    } else if (op == "move") {
      const int32_t to = s.gViewChangeTo[e];
      must(layers).move(layer, to);
      const std::string name = must(layers).item(to)->name();
      undo.add("the order of " + name, [layers, layer, to] { must(layers).move(to, layer); });
    }
  }
}

// The settings of one layer that did not reach the host's map: each failure logged with the
// layer and the setting, and listed for the one message of the whole copy. Each setting
// written goes into the put-back with its value before.
class NotCopied {
 public:
  NotCopied(std::vector<std::string>& list, PutBack& undo) : list_(list), undo_(undo) {}
  void setLayer(std::string layer) { layer_ = std::move(layer); }
  // Runs one step of the copy; a failure is noted against `setting`. False after a failure.
  template <typename Body>
  bool step(std::string_view setting, Body&& body) {
    return trapped(std::forward<Body>(body), [&](const std::string& error) {
      writelog("From copytomap2 " + layer_ + " " + std::string(setting) + " " + error);
      note(setting);
    });
  }
  // One member: its value read, the new one written, the old one kept for the put-back.
  template <typename Get, typename Set, typename From>
  void member(std::string_view setting, Get get, Set set, From from) {
    step(setting, [&] {
      const auto old = get();
      set(from());
      undo_.add(layer_ + ": " + std::string(setting), [set, old] { set(old); });
    });
  }
  // A step that traps and logs its own failures (its answer False).
  void noteUnless(bool copied, std::string_view setting) {
    if (copied) return;
    writelog("From copytomap2 " + layer_ + " " + std::string(setting) + " not copied");
    note(setting);
  }
  void putBackLater(std::string_view setting, std::function<void()> back) {
    undo_.add(layer_ + ": " + std::string(setting), std::move(back));
  }

 private:
  void note(std::string_view setting) {
    list_.push_back(layer_ + ": " + std::string(setting));
  }
  std::vector<std::string>& list_;
  PutBack& undo_;
  std::string layer_;
};

// One label setting: the grid's column it shows in, and the member of the labels.
struct LabelSetting {
  std::string_view column;
  std::function<Variant(const LabelProps&)> get;
  std::function<void(LabelProps&, const Variant&)> put;
};

const LabelSetting kLabelSettings[] = {
    {"Label duplicate", [](const LabelProps& l) { return Variant(l.duplicate()); },
     [](LabelProps& l, const Variant& v) { l.setDuplicate(v.toBool()); }},
    {"Label zoom", [](const LabelProps& l) { return Variant(l.labelZoom()); },
     [](LabelProps& l, const Variant& v) { l.setLabelZoom(v.toBool()); }},
    {"Label count", [](const LabelProps& l) { return Variant(l.labelMax()); },
     [](LabelProps& l, const Variant& v) { l.setLabelMax(v.toLong()); }},
    {"Label zoom max", [](const LabelProps& l) { return Variant(l.labelZoomMax()); },
     [](LabelProps& l, const Variant& v) { l.setLabelZoomMax(v.toDouble()); }},
    {"Label zoom min", [](const LabelProps& l) { return Variant(l.labelZoomMin()); },
     [](LabelProps& l, const Variant& v) { l.setLabelZoomMin(v.toDouble()); }},
    {"Label line", [](const LabelProps& l) { return Variant(static_cast<int16_t>(l.lineType())); },
     [](LabelProps& l, const Variant& v) { l.setLineType(v.toInteger()); }},
    {"Label line style", [](const LabelProps&) { return Variant(false); }, nullptr},
    {"Label visible", [](const LabelProps& l) { return Variant(l.visible()); },
     [](LabelProps& l, const Variant& v) { l.setVisible(v.toBool()); }},
    {"Label overlap", [](const LabelProps& l) { return Variant(l.overlap()); },
     [](LabelProps& l, const Variant& v) { l.setOverlap(v.toBool()); }},
    {"Label rotate", [](const LabelProps& l) { return Variant(l.parallel()); },
     [](LabelProps& l, const Variant& v) { l.setParallel(v.toBool()); }},
    {"Label partial", [](const LabelProps& l) { return Variant(l.partialSegments()); },
     [](LabelProps& l, const Variant& v) { l.setPartialSegments(v.toBool()); }},
    {"Label offset", [](const LabelProps& l) { return Variant(l.offset()); },
     [](LabelProps& l, const Variant& v) { l.setOffset(v.toLong()); }},
};

// The label settings of the view layer's labels `lv` written to the host layer's labels
// (gLabelProps), each shown in the grid's current row as it goes.
void copyLabelSettings(const LabelProps& lv, NotCopied& failed) {
  const std::shared_ptr<LabelProps> hostLabels = state.gLabelProps;
  for (const LabelSetting& setting : kLabelSettings) {
    const Variant old = setting.get(must(hostLabels));
    const bool copied = setpropandcell(setting.column, setting.get(lv), true);
    failed.noteUnless(copied, platform::lower(setting.column));
    if (copied && setting.put) {
      const auto put = setting.put;
      failed.putBackLater(platform::lower(setting.column),
                          [hostLabels, put, old] { put(must(hostLabels), old); });
    }
  }
}

// The host labels' dataset and label field as they were, put back after CopyDatasets, with
// the datasets it added to the host's map taken out again.
void copyDatasetsWithPutBack(std::shared_ptr<LayerProps>& from, std::shared_ptr<LabelProps>& lv,
                             std::shared_ptr<Map> host, std::shared_ptr<LayerProps>& to,
                             std::shared_ptr<LabelProps>& hostLabels, NotCopied& failed) {
  auto labels = std::dynamic_pointer_cast<platform::mapx::LabelProperties>(hostLabels);
  std::shared_ptr<platform::mapx::Dataset> oldSet;
  std::shared_ptr<platform::mapx::Field> oldField;
  int32_t setsBefore = 0;
  if (labels) {
    goOn([&] { oldSet = labels->dataset(); });
    goOn([&] { oldField = labels->dataField(); });
  }
  goOn([&] { setsBefore = must(host->datasets()).count(); });
  failed.noteUnless(CopyDatasets(from, lv, host, to, hostLabels, false), "label dataset");
  int32_t setsAfter = setsBefore;
  goOn([&] { setsAfter = must(host->datasets()).count(); });
  if (setsAfter == setsBefore || !labels) return;
  failed.putBackLater("label dataset", [host, labels, oldSet, oldField, setsBefore] {
    labels->setDataset(oldSet);
    if (oldField) labels->setDataField(oldField);
    const auto sets = host->datasets();
    while (must(sets).count() > setsBefore) sets->remove(sets->count());
  });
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
  const auto flag = [&](std::string_view setting, bool (Layer::*get)() const,
                        void (Layer::*set)(bool)) {
    failed.member(
        setting, [h, get] { return ((*h).*get)(); }, [h, set](bool x) { ((*h).*set)(x); },
        [v, get] { return ((*v).*get)(); });
  };
  const auto width = [&](std::string_view setting, double (Layer::*get)() const,
                         void (Layer::*set)(double)) {
    failed.member(
        setting, [h, get] { return ((*h).*get)(); }, [h, set](double x) { ((*h).*set)(x); },
        [v, get] { return ((*v).*get)(); });
  };
  flag("visible", &Layer::visible, &Layer::setVisible);
  mark("5");
  if (s.gLayerKind == kLayerKindNormal) {
    flag("selectable", &Layer::selectable, &Layer::setSelectable);
    flag("autolabel", &Layer::autoLabel, &Layer::setAutoLabel);
  }
  mark("6");
  flag("zoom layer", &Layer::zoomLayer, &Layer::setZoomLayer);
  width("zoom min", &Layer::zoomMin, &Layer::setZoomMin);
  width("zoom max", &Layer::zoomMax, &Layer::setZoomMax);
  if (s.gLayerKind != kLayerKindNormal) return;
  s.gErrMark = "7";
  flag("editable", &Layer::editable, &Layer::setEditable);
  mark("8");
  flag("override", &Layer::overrideStyle, &Layer::setOverrideStyle);
  mark("9");
  flag("show nodes", &Layer::showNodes, &Layer::setShowNodes);
  flag("show directions", &Layer::showLineDirection, &Layer::setShowLineDirection);
  flag("show centroids", &Layer::showCentroids, &Layer::setShowCentroids);
  s.gErrMark = "10";
  std::shared_ptr<LayerProps> from = v;
  std::shared_ptr<LayerProps> to = h;
  std::shared_ptr<platform::mapx::Style> styleBefore;
  goOn([&] { styleBefore = styleSnapshot(must(h->style())); });
  // A style copied in part is put back whole as well.
  failed.noteUnless(copystyle(from, to), "style");
  if (styleBefore) failed.putBackLater("style", [h, styleBefore] { h->setStyle(*styleBefore); });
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
  std::shared_ptr<LabelProps> hostLabels = s.gLabelProps;
  failed.member(
      "label orient", [hostLabels] { return hostLabels->position(); },
      [hostLabels](int32_t p) { hostLabels->setPosition(p); }, [lv] { return lv->position(); });
  copyDatasetsWithPutBack(from, lv, host, to, hostLabels, failed);
  s.gErrMark = "12";
  std::shared_ptr<platform::mapx::Style> fontBefore;
  goOn([&] { fontBefore = styleSnapshot(must(hostLabels->style())); });
  failed.step("label font", [&] { copyTextStyle(must(lv->style()), hostLabels); });
  if (fontBefore)
    failed.putBackLater("label font",
                        [hostLabels, fontBefore] { hostLabels->setStyle(*fontBefore); });
}

// The one message of a copy that did not go through whole: what was not copied and, when the
// put-back failed as well, what the host's map still holds changed.
void tellNotCopied(const std::vector<std::string>& failed, const std::vector<std::string>& left) {
  constexpr size_t kListed = 20;
  const auto listed = [](const std::vector<std::string>& items) {
    std::string list;
    for (size_t i = 0; i < items.size() && i < kListed; ++i) list += "\r\n" + items[i];
    if (items.size() > kListed)
      list += "\r\n... and " + std::to_string(items.size() - kListed) + " more (see the log)";
    return list;
  };
  const std::string where =
      left.empty() ? "the map is left as it was. "
                   : "the map could not all be put back and still holds these changes:" +
                         listed(left) + "\r\n";
  platform::os::dialogs().MsgBox(
      "Orvane error: the changes could not all be copied; " + where + "Not copied:" +
          listed(failed) + "\r\nPress OK to try again once the cause is put right, or Cancel.",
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
  PutBack undo;
  NotCopied failed(notCopied, undo);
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
    replayViewChanges(host, undo);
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
    if (!notCopied.empty()) {
      // Nothing of a copy that is not whole stays on the host's map.
      const std::vector<std::string> left = undo.run();
      goOn([&] { host->setAutoRedraw(true); });
      tellNotCopied(notCopied, left);
      return false;
    }
    host->setAutoRedraw(true);
    // The host's map has had the logged changes: another OK must not make them again.
    s.gViewChangeCount = 0;
    return true;
  };
  bool complete = false;
  trapped([&] { complete = copy(); },
          [&](const std::string& error) {
            writelog("From copytomap2 " + s.gErrMark + " " + error);
            // What was written goes back; the user learns what was left, and sees the host's
            // map as it is.
            notCopied.push_back(at + ": " + error);
            const std::vector<std::string> left = undo.run();
            tellNotCopied(notCopied, left);
            goOn([&] {
              if (host) host->setAutoRedraw(true);
            });
          });
  // The window stays open for another OK or Cancel when the copy is not whole.
  if (!complete) goOn([] { lyrGrid().setRedraw(true); });
  return complete;
}

}  // namespace tessaly
