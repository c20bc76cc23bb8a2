// Scripted objects for the map-grid tests: a map of layers whose property object answers for
// the current layer (gCurLayer) and records every write, label properties that record their
// writes, a MapInfo that records its Do and Eval calls, and a companion application.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/picture.h"
#include "platform/mapinfo.h"
#include "platform/mapx.h"
#include "platform/text.h"

namespace tessaly::testing {

// One layer's scripted settings. FakeLayers keeps these in a vector, and the index is the value
// gCurLayer must hold to reach the layer. Only `let` and some setters change a layer after the
// test sets it up.
struct FakeLayer {
  std::string name;
  int16_t kind = 0;   // MapInfo's layer type: 0 normal, 1 cosmetic, 2 raster, 3 thematic
  int16_t ftype = 0;  // predominant feature type, MapX codes
  bool visible = true, selectable = true, editable = false;
  bool nodes = false, directions = false, centroids = false;
  bool autolabel = false, zoomLayer = false;
  double zoomMin = 0, zoomMax = 0;
  std::string fileSpec, coordsys = "Earth Projection 1, 104";
  // Of these, only fastedit, undo and readonly can change through `let`. The others are read
  // through `get` or through the typed getters and stay as the test set them.
  bool fastedit = false, undo = true, readonly = false, edited = false, queryTab = false;
  bool overrideOn = false;
  std::string style = "Brush (2,255,0)";
  bool refuseFastedit = false;  // MapInfo keeps fast edit as it was
};

// MIProps beside MapInfo: each member reads and writes the layer gCurLayer names.
class FakeLayers final : public platform::mapx::LayerProps {
 public:
  // Filled by the test before it hands the object to state.gProps. Element k answers whenever
  // gCurLayer is k.
  std::vector<FakeLayer> layers;
  // Appended by every setter and by `let` before anything changes, so a write the layer ignores
  // still appears. For example, with gCurLayer 1, setVisible(false) records "1 Visible False".
  std::vector<std::string> writes;  // "<layer> <member> <value>"
  // Compared with gCurLayer on each "ltype" read. With the default -1, a read fails only when
  // gCurLayer is itself -1.
  int32_t failOnKindOf = -1;        // the layer whose ltype read fails

  // Looks up the layer that gCurLayer selects. A negative gCurLayer becomes a huge size_t after
  // the cast, so it raises kSubscriptOutOfRange just like an index at or past the end. The
  // const_cast lets const getters and the setters share this lookup.
  FakeLayer& cur() const {
    const auto i = static_cast<size_t>(state.gCurLayer);
    if (i >= layers.size()) platform::raise(platform::err::kSubscriptOutOfRange);
    return const_cast<FakeLayer&>(layers[i]);
  }
  // Builds the "<layer> <member> <value>" entry from gCurLayer and the variant's text. It is
  // called before the value is applied.
  void record(std::string_view member, const platform::Variant& v) {
    writes.push_back(std::to_string(state.gCurLayer) + " " + std::string(member) + " " +
                     v.toString());
  }

  std::string className() const override { return "MIProps"; }
  // Member names match without regard to case, and any argument span is ignored. A name not listed
  // below raises kMemberNotSupported, so an unscripted read fails loudly instead of returning an
  // empty value.
  platform::Variant get(std::string_view m, std::span<const platform::Variant> = {}) override {
    using platform::iequals;
    using platform::Variant;
    if (iequals(m, "ltype")) {
      // This is the only scripted failure. While gCurLayer equals failOnKindOf, reading the layer
      // type throws error 5 before any value is returned.
      if (state.gCurLayer == failOnKindOf) throw platform::Error(5, "Table is not open");
      return Variant(cur().kind);
    }
    if (iequals(m, "Fastedit")) return Variant(cur().fastedit);
    if (iequals(m, "Undo")) return Variant(cur().undo);
    if (iequals(m, "Readonly")) return Variant(cur().readonly);
    if (iequals(m, "Edited")) return Variant(cur().edited);
    if (iequals(m, "QueryTab")) return Variant(cur().queryTab);
    if (iequals(m, "coordsys")) return Variant(cur().coordsys);
    if (iequals(m, "PredominantFeatureType")) return Variant(cur().ftype);
    if (iequals(m, "Style")) return Variant(cur().style);
    platform::raise(platform::err::kMemberNotSupported);
  }
  // Every write is recorded, but only Fastedit, Undo and Readonly change the layer. A Fastedit
  // write is skipped when refuseFastedit is set, so the record shows the write while a later read
  // still returns the old value.
  void let(std::string_view m, const platform::Variant& v,
           std::span<const platform::Variant> = {}) override {
    record(m, v);
    if (platform::iequals(m, "Fastedit") && !cur().refuseFastedit) cur().fastedit = v.toBool();
    if (platform::iequals(m, "Undo")) cur().undo = v.toBool();
    if (platform::iequals(m, "Readonly")) cur().readonly = v.toBool();
  }
  std::string name() const override { return cur().name; }
  // Always raises, so nothing can read a numeric type through this member. The feature type is
  // only available through get("PredominantFeatureType").
  int32_t type() const override { platform::raise(platform::err::kMemberNotSupported); }
  std::string fileSpec() const override { return cur().fileSpec; }
  bool visible() const override { return cur().visible; }
  // The comma operator records the write first and then stores it. The same holds for the
  // selectable, editable and show-nodes setters.
  void setVisible(bool v) override { record("Visible", v), cur().visible = v; }
  bool selectable() const override { return cur().selectable; }
  void setSelectable(bool v) override { record("Selectable", v), cur().selectable = v; }
  bool editable() const override { return cur().editable; }
  void setEditable(bool v) override { record("editable", v), cur().editable = v; }
  bool showNodes() const override { return cur().nodes; }
  void setShowNodes(bool v) override { record("Shownodes", v), cur().nodes = v; }
  bool showLineDirection() const override { return cur().directions; }
  // From here on, the setters only record. The layer keeps its scripted value, so a read after the
  // write still returns what was loaded.
  void setShowLineDirection(bool v) override { record("Showlinedirection", v); }
  bool showCentroids() const override { return cur().centroids; }
  void setShowCentroids(bool v) override { record("ShowCentroids", v); }
  bool autoLabel() const override { return cur().autolabel; }
  void setAutoLabel(bool v) override { record("Autolabel", v); }
  bool zoomLayer() const override { return cur().zoomLayer; }
  void setZoomLayer(bool v) override { record("ZoomLayer", v); }
  double zoomMin() const override { return cur().zoomMin; }
  void setZoomMin(double v) override { record("ZoomMin", v); }
  double zoomMax() const override { return cur().zoomMax; }
  void setZoomMax(double v) override { record("ZoomMax", v); }
  bool overrideStyle() const override { return cur().overrideOn; }
  void setOverrideStyle(bool v) override { record("overridestyle", v); }
  void setStyle(const platform::mapx::StyleProps&) override {}

 protected:
  // Both property objects are null, so no style or label object comes from the layer.
  std::shared_ptr<platform::mapx::StyleProps> styleProps() const override { return nullptr; }
  std::shared_ptr<platform::mapx::LabelProps> labelProps() const override { return nullptr; }
};

// MIPropsLabelProps: one set of label values; every write recorded.
class FakeLabels final : public platform::mapx::LabelProps {
 public:
  // Returned by visible(). setVisible only records and never changes it.
  bool labelsVisible = false;
  // Entries are "<member> <value>" with no layer number, because one label set serves whatever
  // layer is current.
  std::vector<std::string> writes;
  void record(std::string_view member, const platform::Variant& v) {
    writes.push_back(std::string(member) + " " + v.toString());
  }

  std::string className() const override { return "MIPropsLabelProps"; }
  // The label expression and the label font clause.
  std::string datafield, fontClause;
  // Only "Datafield" and "Style" are answered, and names match without regard to case. Any other
  // member raises kMemberNotSupported.
  platform::Variant get(std::string_view m, std::span<const platform::Variant> = {}) override {
    if (platform::iequals(m, "Datafield")) return platform::Variant(datafield);
    if (platform::iequals(m, "Style")) return platform::Variant(fontClause);
    platform::raise(platform::err::kMemberNotSupported);
  }
  // Records the write and changes nothing, so a later get returns the scripted text.
  void let(std::string_view m, const platform::Variant& v,
           std::span<const platform::Variant> = {}) override {
    record(m, v);
  }
  bool visible() const override { return labelsVisible; }
  // Each label setter only records. Each getter returns a fixed false, zero or empty value,
  // whatever was written.
  void setVisible(bool v) override { record("Visible", v); }
  void setStyle(const platform::mapx::StyleProps&) override {}
  bool duplicate() const override { return false; }
  void setDuplicate(bool v) override { record("Duplicate", v); }
  bool overlap() const override { return false; }
  void setOverlap(bool v) override { record("Overlap", v); }
  int32_t labelMax() const override { return 0; }
  void setLabelMax(int32_t v) override { record("LabelMax", v); }
  bool labelZoom() const override { return false; }
  void setLabelZoom(bool v) override { record("LabelZoom", v); }
  double labelZoomMin() const override { return 0; }
  void setLabelZoomMin(double v) override { record("LabelZoomMin", v); }
  double labelZoomMax() const override { return 0; }
  void setLabelZoomMax(double v) override { record("LabelZoomMax", v); }
  int32_t lineType() const override { return 0; }
  void setLineType(int32_t v) override { record("LineType", v); }
  int32_t offset() const override { return 0; }
  void setOffset(int32_t v) override { record("Offset", v); }
  bool parallel() const override { return false; }
  void setParallel(bool v) override { record("Parallel", v); }
  bool partialSegments() const override { return false; }
  void setPartialSegments(bool v) override { record("PartialSegments", v); }
  int32_t position() const override { return 0; }
  void setPosition(int32_t v) override { record("Position", v); }

 protected:
  std::shared_ptr<platform::mapx::StyleProps> styleProps() const override { return nullptr; }
};

// MapInfo: records "Do ..." and "Eval ..."; answers the Info window's state, the front window
// and the scripted expressions; a statement holding `failOn` is refused.
class RecordingMapInfo final : public platform::mapinfo::Application {
 public:
  // The answer to the exact expression "WindowInfo( 1008, 11)": "T" while true, "F" otherwise.
  bool infoOpen = false;
  // Keyed by the whole expression text. Eval returns an empty string for any expression missing
  // here.
  std::map<std::string, std::string> answers;
  // Matched as a substring of each Do call's text. An empty value disables refusals.
  std::string failOn;
  bool writeSamples = false;  // "Save Window" writes a 3 x 2 bitmap where it is told
  std::vector<std::string> transcript;

  std::string className() const override { return "MapInfoApplication"; }
  // The statement is recorded before any refusal, so a refused statement still appears in the
  // transcript.
  void Do(std::string_view statements) override {
    transcript.push_back("Do " + std::string(statements));
    if (!failOn.empty() && statements.find(failOn) != std::string_view::npos)
      throw platform::Error(1, "refused");
    // The file path starts right after ` As "` and ends at the next quote. For example, `Save
    // Window 7 As "a.bmp" Type "BMP"` saves to a.bmp.
    const std::string_view as = " As \"";
    if (writeSamples && statements.starts_with("Save Window")) {
      const size_t from = statements.find(as) + as.size();
      const std::string path(statements.substr(from, statements.find('"', from) - from));
      // The saved picture is 3 wide and 2 high, with six identical pixels.
      platform::savePictureBmp(platform::makePicture(3, 2, std::vector<uint32_t>(6, 0xFF00FF00)),
                               path);
    }
  }
  // Computed answers, asked before the scripted ones: empty leaves the expression to them.
  std::function<std::optional<std::string>(std::string_view)> compute;

  // Every question is recorded first. It is then answered, in order, by the Info-window check, by
  // `compute` if that returns a value, by `answers`, or with an empty string.
  std::string Eval(std::string_view expression) override {
    transcript.push_back("Eval " + std::string(expression));
    if (expression == "WindowInfo( 1008, 11)") return infoOpen ? "T" : "F";
    if (compute)
      if (std::optional<std::string> answer = compute(expression)) return *answer;
    const auto it = answers.find(std::string(expression));
    return it == answers.end() ? std::string() : it->second;
  }
  // The rest of the application does nothing. The error code is 0 and the message empty, so
  // nothing can be learned about an error from them.
  void RunMenuCommand(int32_t) override {}
  void SetCallback(std::shared_ptr<platform::mapinfo::Callback>) override {}
  std::shared_ptr<platform::mapinfo::MBApplicationList> MBApplications() override {
    return nullptr;
  }
  int32_t LastErrorCode() override { return 0; }
  std::string LastErrorMessage() override { return ""; }
};

// A named global whose value is a public field. Tests can read and seed it directly, and SetValue
// replaces it.
class FakeGlobal final : public platform::mapinfo::MBGlobal {
 public:
  explicit FakeGlobal(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return "MBGlobal"; }
  std::string Name() override { return name_; }
  platform::Variant Value() override { return value; }
  void SetValue(const platform::Variant& v) override { value = v; }
  platform::Variant value;

 private:
  std::string name_;
};

// Keys compare without regard to case, so "VQactive" and "vqactive" are the same global.
class FakeGlobals final : public platform::mapinfo::MBGlobalList {
 public:
  std::map<std::string, std::shared_ptr<FakeGlobal>, platform::ILess> items;
  std::string className() const override { return "MBGlobals"; }
  int32_t Count() override { return static_cast<int32_t>(items.size()); }
  // Creates the global on its first request and returns the same object afterwards. Because of
  // this, Count also includes globals that were only ever read.
  std::shared_ptr<platform::mapinfo::MBGlobal> Item(std::string_view name) override {
    auto& slot = items[std::string(name)];
    if (!slot) slot = std::make_shared<FakeGlobal>(std::string(name));
    return slot;
  }
};

// The companion: records its messages; answers "active" while `idle`.
class FakeCompanion final : public platform::mapinfo::MBApplication {
 public:
  // Shared with state.gMBGlobals by the tests, so a value set here through Do can be read there.
  std::shared_ptr<FakeGlobals> globals = std::make_shared<FakeGlobals>();
  std::vector<std::string> messages;
  bool idle = true;

  std::string className() const override { return "MBApplication"; }
  std::string Name() override { return "orvane.mbx"; }
  // Every message is recorded. Only "active" is acted on: it sets the global VQactive to "active"
  // while idle and to "busy" otherwise.
  void Do(std::string_view message) override {
    messages.emplace_back(message);
    if (message == "active")
      globals->Item("VQactive")->SetValue(platform::Variant(idle ? "active" : "busy"));
  }
  std::shared_ptr<platform::mapinfo::MBGlobalList> MBGlobals() override { return globals; }
};

}  // namespace tessaly::testing
