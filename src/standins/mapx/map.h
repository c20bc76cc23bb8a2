// A MapX map: its layers and datasets, its view (zoom, centre, distance unit), title, tool,
// geoset, the repaints of its widget, the mouse tools and the selection, and its drawing into
// an image. A map is windowless ("MapX.Map.4"), held by a map control (MapDisplay), or the
// host application's map with a widget of its own.
#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/mapx.h"
#include "standins/mapx/datasets.h"
#include "standins/mapx/layers.h"
#include "standins/mapx/members.h"
#include "standins/mapx/transcript.h"

namespace platform::controls {
class MapControl;
}

namespace standins::mapx {

class TitleObject final : public platform::mapx::Title, public Site {
 public:
  explicit TitleObject(const Site* map) : place_(map, "Title") {}
  std::string className() const override { return "Title"; }
  platform::Variant get(std::string_view member, Args args) override;
  void let(std::string_view member, const platform::Variant& value, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  std::string caption() const override { return caption_; }
  void setCaption(std::string_view caption) override;
  bool visible() const override { return visible_; }
  void setVisible(bool visible) override;

  std::string sitePath() const override { return place_.path("Title"); }
  MapObject* siteMap() const override { return place_.map(); }
  void detach() { place_.detach(); }

 private:
  Place place_;
  std::string caption_;
  bool visible_ = true;
};

class MapObject final : public platform::mapx::Map, public Site {
 public:
  // name: the map's name in the transcript ("MapDisplay", "Map 1").
  explicit MapObject(std::string name = "Map");
  ~MapObject() override;

  std::string className() const override { return "Map"; }
  platform::Variant get(std::string_view member, Args args) override;
  void let(std::string_view member, const platform::Variant& value, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  // --- MapProps ---
  double zoom() const override { return zoom_; }
  void setZoom(double width) override;
  double centerX() const override { return centerX_; }
  void setCenterX(double x) override;
  double centerY() const override { return centerY_; }
  void setCenterY(double y) override;
  int32_t mapUnit() const override { return mapUnit_; }
  void setMapUnit(int32_t unit) override;

  // --- Map ---
  std::shared_ptr<platform::mapx::Layers> layers() const override { return layers_; }
  std::shared_ptr<platform::mapx::Datasets> datasets() const override { return datasets_; }
  bool autoRedraw() const override { return autoRedraw_; }
  void setAutoRedraw(bool autoRedraw) override;
  void refresh() override;
  int32_t currentTool() const override { return currentTool_; }
  void setCurrentTool(int32_t tool) override;
  std::string geoset() const override { return geoset_; }
  void setGeoset(std::string_view geoset) override;
  std::shared_ptr<platform::mapx::Title> title() const override { return title_; }
  std::shared_ptr<platform::mapx::Rectangle> bounds() const override;

  // --- the stand-in's own ---
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  std::shared_ptr<LayersObject> ownLayers() const { return layers_; }
  std::shared_ptr<DatasetsObject> ownDatasets() const { return datasets_; }
  std::shared_ptr<TitleObject> ownTitle() const { return title_; }
  // The name the last geoset gave itself (\GEOSET\NAME), or "".
  const std::string& geosetName() const { return geosetName_; }

  // The display coordinate system: the first layer's added to an empty map.
  const Srs& displaySrs() const { return displaySrs_; }
  // The width of the view in display units.
  double viewWidth() const;

  // Called by the layer list.
  void layerAdded(const LayerObject& layer, bool firstOfEmptyMap);
  void layerRemoved(const LayerObject& layer);

  // Something in the map changed: its widget repaints (later, once) while AutoRedraw is on.
  void changed();

  // The widget. A control's map takes its size (twips) and window members from the control;
  // the host's map has a widget of the given pixel size. A windowless map draws at 400 x 300.
  void setControl(platform::controls::MapControl* control) { control_ = control; }
  platform::controls::MapControl* control() const { return control_; }
  void setWidgetSize(int width, int height);
  bool hasWidget() const { return control_ || widget_; }
  int pixelWidth() const;
  int pixelHeight() const;
  // Repaints done so far, and who hears of each (the Qt view).
  int32_t repaintCount() const { return repaints_; }
  void setRepaintListener(std::function<void()> listener) { listener_ = std::move(listener); }

  // The map drawn as the widget shows it, at its pixel size or another.
  QImage render() const { return render(pixelWidth(), pixelHeight()); }
  QImage render(int width, int height) const;

  // The mouse tools, in widget pixels: press, drag, release (shift adds to a selection).
  void press(double x, double y, bool shift = false);
  void dragTo(double x, double y);
  void release(double x, double y);
  // The cursor of the current tool: "arrow", "pan", "zoom in", "zoom out", "select".
  std::string cursor() const;
  // The selected features, in selection order.
  std::vector<std::shared_ptr<FeatureObject>> selection() const;
  void clearSelection() { selection_.clear(); }

  // Pixel <-> display coordinates of the current view at the widget's size.
  QPointF toPixel(double x, double y, int width, int height) const;
  void toWorld(double px, double py, double& x, double& y) const;

  // A test's forced failure: the next and every later call of member ("Layers.Add") whose
  // argument text contains `argument` raises error instead of running. A property set of a
  // layer, its labels or a style of this map is the member's name ("ShowNodes") with the
  // object's path ("Map 1.Layers(2 \"Roads\")") as argument, as is a read of a layer's
  // "Bounds"; "Datasets.Add" has the path of the layer the dataset is made from.
  void forceFailure(std::string member, std::string argument, platform::Error error);
  // The same, once `passing` matching calls have run as usual (a host that takes a write and
  // then refuses the next one, as a layer made read-only meanwhile does).
  void forceFailureAfter(std::string member, std::string argument, int32_t passing,
                         platform::Error error);
  void clearForcedFailures() { forced_.clear(); }
  void checkForcedFailure(std::string_view member, std::string_view argument) const;

  std::string sitePath() const override { return name_; }
  MapObject* siteMap() const override { return const_cast<MapObject*>(this); }

 private:
  static const Members<MapObject>& members();
  void repaint();
  // Metres in one display unit across the view (at the centre's latitude for degrees).
  double metresPerDisplayUnit() const;
  // The zoom (in the map's unit) of a view width in display units.
  double zoomOfWidth(double width) const;
  void zoomTo(const Extent& extent);
  void readGeoset(const std::string& file);

  struct Forced {
    std::string member;
    std::string argument;
    platform::Error error;
    // Matching calls still let through before the failures start.
    mutable int32_t passing = 0;
  };
  struct Selected {
    std::weak_ptr<LayerObject> layer;
    std::weak_ptr<FeatureObject> feature;
  };
  struct Drag {
    bool active = false;
    bool shift = false;
    double startX = 0, startY = 0, lastX = 0, lastY = 0;
  };

  std::string name_;
  std::shared_ptr<LayersObject> layers_;
  std::shared_ptr<DatasetsObject> datasets_;
  std::shared_ptr<TitleObject> title_;
  bool autoRedraw_ = true;
  double zoom_ = 100;  // the view's width in mapUnit_
  double centerX_ = 0;
  double centerY_ = 0;
  bool viewSet_ = false;
  int32_t mapUnit_ = platform::mapx::kUnitMile;
  int32_t currentTool_ = platform::mapx::kToolArrow;
  std::string geoset_;
  std::string geosetName_;
  Srs displaySrs_;
  platform::controls::MapControl* control_ = nullptr;
  bool widget_ = false;
  int widgetWidth_ = 400, widgetHeight_ = 300;
  bool repaintPosted_ = false;
  int32_t repaints_ = 0;
  std::function<void()> listener_;
  std::vector<Selected> selection_;
  Drag drag_;
  std::vector<Forced> forced_;
};

// Metres in one unit of a distance unit code (a degree at the equator); 0 for an unknown code.
double metresPerUnit(int32_t unit);

}  // namespace standins::mapx
