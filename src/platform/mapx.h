// The MapX object model as the program uses it: Map, Layers, Layer, Style, Font,
// LabelProperties, Datasets, Features, LayerInfo and their small companions, the code tables,
// and the interfaces the program's own property classes share with MapX. Interfaces only.
//
// Conventions of the whole model:
// - Every member is reached through these typed members or late bound by its MapX name
//   (Object::get/let/call), the name matched without regard to case.
// - Live references: a member that answers an object answers a live reference to its owner's
//   part, so `layer.style()->setLineColor(c)` changes the layer. This holds for Layer::style,
//   Layer::labelProperties, LabelProperties::style, Style::textFont and symbolFont,
//   Layer::coordSys, Map::title, Layer::allFeatures, Layer::datasets and Dataset::fields.
// - Assigning a style (setStyle) copies its values; the owner keeps its own Style object.
//   Assigning a Dataset or a Field stores a reference to it.
// - Collections are 1-based with count() and item(i); layer 1 is the top layer.
// - Getters are const; a getter that answers a part answers it mutable, since it is live.
// - A failing call throws platform::Error with one of the numbers below (438 for a late-bound
//   name the object does not have).
// - Single thread: every call is synchronous.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/controls/picture.h"

namespace platform::mapx {

// ---------------------------------------------------------------------------------------
// ProgIDs the program and host set-ups create.

inline constexpr std::string_view kMapProgId = "MapX.Map.4";  // a map with no window
inline constexpr std::string_view kLayerInfoProgId = "MapX.LayerInfo.4";
inline constexpr std::string_view kFeatureProgId = "MapX.Feature.4";
inline constexpr std::string_view kRectangleProgId = "MapX.Rectangle.4";
inline constexpr std::string_view kStyleProgId = "MapX.Style.4";

// ---------------------------------------------------------------------------------------
// Error numbers of the model (platform::Error::number()).

inline constexpr int32_t kErrorInvalidIndex = 1001;  // any collection
inline constexpr int32_t kErrorLayerNotFound = 1002;
inline constexpr int32_t kErrorCannotOpenTable = 1003;
inline constexpr int32_t kErrorInvalidLayerInfoType = 1004;
inline constexpr int32_t kErrorMissingLayerInfoParameter = 1005;
inline constexpr int32_t kErrorInvalidDatasetType = 1006;
inline constexpr int32_t kErrorFieldNotFound = 1007;
inline constexpr int32_t kErrorDatasetNotBound = 1008;  // dataset not bound to this layer
inline constexpr int32_t kErrorInvalidArgument = 1009;
inline constexpr int32_t kErrorInvalidExport = 1010;  // export destination or format

// ---------------------------------------------------------------------------------------
// Code tables.

// A colour as a BGR Long, &H00BBGGRR.
using Color = int32_t;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;

// Layer::type(). The numbers are MapInfo's layer types too (LayerInfo code 24), and
// LayerInfo::type() takes the same numbers, so the program copies a type across unchanged.
// 1 and 5 are never answered.
inline constexpr int32_t kLayerTypeNormal = 0;    // a table with features (also temporary ones)
inline constexpr int32_t kLayerTypeRaster = 2;    // raster image
inline constexpr int32_t kLayerTypeThematic = 3;  // graduated fill by a numeric column
inline constexpr int32_t kLayerTypeGrid = 4;      // grid or seamless, opened from its file
inline constexpr int32_t kLayerTypeUserDraw = 6;  // no table file

// LayerInfo::type(): what Layers::add makes of a LayerInfo, and the parameters it needs.
// The temporary kind makes a normal layer with the virtual fileSpec "<temp>/~<Name>.tab" and
// an in-memory table holding the given features' columns and rows.
inline constexpr int32_t kLayerInfoTypeTable = 0;      // "FileSpec" -> a normal layer
inline constexpr int32_t kLayerInfoTypeRaster = 2;     // "FileSpec" -> raster
inline constexpr int32_t kLayerInfoTypeThematic = 3;   // "FileSpec" -> thematic
inline constexpr int32_t kLayerInfoTypeGrid = 4;       // "FileSpec" -> grid or seamless
inline constexpr int32_t kLayerInfoTypeTemporary = 6;  // "Name" [, "Features"]

// Feature::type() and Layer::predominantFeatureType().
inline constexpr int32_t kFeatureTypeRegion = 0;
inline constexpr int32_t kFeatureTypeLine = 1;
inline constexpr int32_t kFeatureTypeSymbol = 2;
inline constexpr int32_t kFeatureTypeMixed = 3;    // layers only
inline constexpr int32_t kFeatureTypeUnknown = 4;  // raster and grid layers
inline constexpr int32_t kFeatureTypeText = 5;
inline constexpr int32_t kFeatureTypeNull = 6;  // empty geometry; a layer without features

// Distance units: Map::mapUnit(), CoordSys::units().
inline constexpr int32_t kUnitMile = 0;
inline constexpr int32_t kUnitKilometer = 1;
inline constexpr int32_t kUnitInch = 2;
inline constexpr int32_t kUnitFoot = 3;
inline constexpr int32_t kUnitYard = 4;
inline constexpr int32_t kUnitMillimeter = 5;
inline constexpr int32_t kUnitCentimeter = 6;
inline constexpr int32_t kUnitMeter = 7;
inline constexpr int32_t kUnitSurveyFoot = 8;
inline constexpr int32_t kUnitNauticalMile = 9;
inline constexpr int32_t kUnitTwip = 10;
inline constexpr int32_t kUnitPoint = 11;
inline constexpr int32_t kUnitPica = 12;
inline constexpr int32_t kUnitDegree = 13;
inline constexpr int32_t kUnitLink = 30;
inline constexpr int32_t kUnitChain = 31;
inline constexpr int32_t kUnitRod = 32;

struct DistanceUnit {
  int32_t code;
  std::string_view name;
};
inline constexpr DistanceUnit kDistanceUnits[] = {
    {kUnitMile, "Mile"},
    {kUnitKilometer, "Kilometer"},
    {kUnitInch, "Inch"},
    {kUnitFoot, "Foot"},
    {kUnitYard, "Yard"},
    {kUnitMillimeter, "Millimeter"},
    {kUnitCentimeter, "Centimeter"},
    {kUnitMeter, "Meter"},
    {kUnitSurveyFoot, "SurveyFoot"},
    {kUnitNauticalMile, "NauticalMile"},
    {kUnitTwip, "Twip"},
    {kUnitPoint, "Point"},
    {kUnitPica, "Pica"},
    {kUnitDegree, "Degree"},
    {kUnitLink, "Link"},
    {kUnitChain, "Chain"},
    {kUnitRod, "Rod"},
};

// Map::currentTool(). Other codes are stored and behave as the arrow.
inline constexpr int32_t kToolArrow = 1000;  // the default
inline constexpr int32_t kToolPan = 1001;
inline constexpr int32_t kToolZoomIn = 1003;
inline constexpr int32_t kToolZoomOut = 1004;
inline constexpr int32_t kToolSelect = 1007;

// Pen patterns (lineStyle, regionBorderStyle) are MapInfo's pen numbers: 1 none, 2 solid,
// 3 and above dashes and dots.
inline constexpr int32_t kPenNone = 1;
inline constexpr int32_t kPenSolid = 2;
// Brush patterns (regionPattern) are MapInfo's brush numbers: 1 hollow, 2 solid, 3..8 line
// hatches in the toolkit's hatch order, above 8 dot and hatch fills.
inline constexpr int32_t kBrushNone = 1;
inline constexpr int32_t kBrushSolid = 2;
inline constexpr int32_t kBrushHorizontal = 3;
inline constexpr int32_t kBrushVertical = 4;
inline constexpr int32_t kBrushForwardDiagonal = 5;
inline constexpr int32_t kBrushBackwardDiagonal = 6;
inline constexpr int32_t kBrushCross = 7;
inline constexpr int32_t kBrushDiagonalCross = 8;

// lineWidthUnit, regionBorderWidthUnit.
inline constexpr int32_t kWidthUnitPixels = 0;
inline constexpr int32_t kWidthUnitTenthsOfPoint = 1;

// symbolType.
inline constexpr int32_t kSymbolTypeFont = 0;    // a TrueType font character
inline constexpr int32_t kSymbolTypeBitmap = 1;  // a file of the custom-symbol folder
inline constexpr int32_t kSymbolTypeVector = 2;  // a MapInfo 3.0 symbol, codes 31..67

// Font::weight() and Font::charset().
inline constexpr int32_t kFontWeightNormal = 400;
inline constexpr int32_t kFontWeightBold = 700;
inline constexpr int32_t kCharsetAnsi = 0;
inline constexpr int32_t kCharsetSymbol = 2;

// CoordSys::type(): MapInfo projection numbers ("Earth Projection n"); a few of them.
inline constexpr int32_t kCoordSysNonEarth = 0;
inline constexpr int32_t kCoordSysLongLat = 1;
inline constexpr int32_t kCoordSysLambertConformalConic = 3;
inline constexpr int32_t kCoordSysTransverseMercator = 8;
inline constexpr int32_t kCoordSysMercator = 10;

// LabelProps::position(): the program's own position codes, so they pass unchanged.
inline constexpr int32_t kLabelCenter = 0;
inline constexpr int32_t kLabelAboveLeft = 1;
inline constexpr int32_t kLabelCenterAbove = 2;
inline constexpr int32_t kLabelAboveRight = 3;
inline constexpr int32_t kLabelCenterLeft = 4;
inline constexpr int32_t kLabelCenterRight = 5;
inline constexpr int32_t kLabelBelowLeft = 6;
inline constexpr int32_t kLabelCenterBelow = 7;
inline constexpr int32_t kLabelBelowRight = 8;

// LabelProps::lineType(): the leader from a label to its anchor.
inline constexpr int32_t kLabelLineNone = 0;
inline constexpr int32_t kLabelLineSimple = 1;
inline constexpr int32_t kLabelLineArrow = 2;

// Dataset::type() and the type Datasets::add takes: a layer dataset is the only kind.
inline constexpr int32_t kDatasetTypeLayer = 6;

// Field::type().
inline constexpr int32_t kFieldTypeText = 1;
inline constexpr int32_t kFieldTypeNumber = 2;
inline constexpr int32_t kFieldTypeDate = 3;
inline constexpr int32_t kFieldTypeLogical = 4;

// Sample exports: the only format is a bitmap; the destination is a file path or one of these.
inline constexpr int32_t kExportFormatBitmap = 1;
inline constexpr std::string_view kExportToClipboard = "CLIPBOARD";
inline constexpr std::string_view kExportToMemory = "MEMORY";  // into Style::lastSample()

enum class SampleKind { Region, Line, Symbol, Text };

class Dataset;
class Field;
class Layer;

// ---------------------------------------------------------------------------------------
// Members shared by both hosts. The program's property classes for MapInfo implement these
// interfaces and MapX's objects extend them, so the grid reads and writes one set of members
// (late bound: one set of names) whichever host it serves. How a property class carries a
// member to MapInfo is its own business; it answers every member of its interface.

// A font, live inside its style: textFont and symbolFont. Size in points; weight is kept
// consistent with bold (400 normal, 700 bold).
class Font : public Object {
 public:
  virtual std::string name() const = 0;
  virtual void setName(std::string_view name) = 0;
  virtual double size() const = 0;
  virtual void setSize(double points) = 0;
  virtual bool bold() const = 0;
  virtual void setBold(bool bold) = 0;
  virtual bool italic() const = 0;
  virtual void setItalic(bool italic) = 0;
  virtual bool underline() const = 0;
  virtual void setUnderline(bool underline) = 0;
  virtual bool strikethrough() const = 0;
  virtual void setStrikethrough(bool strikethrough) = 0;
  virtual int32_t weight() const = 0;
  virtual void setWeight(int32_t weight) = 0;
  virtual int32_t charset() const = 0;
  virtual void setCharset(int32_t charset) = 0;
};

// The drawing style of lines, regions, symbols and text. A member that is set is stored
// exactly as given, whatever the other members hold; the program copies styles member by
// member. Widths are in lineWidthUnit / regionBorderWidthUnit, sizes in points, rotations in
// degrees.
class StyleProps : public Object {
 public:
  virtual int32_t lineStyle() const = 0;  // pen pattern
  virtual void setLineStyle(int32_t pattern) = 0;
  virtual Color lineColor() const = 0;
  virtual void setLineColor(Color color) = 0;
  virtual int32_t lineWidth() const = 0;
  virtual void setLineWidth(int32_t width) = 0;
  virtual int32_t lineWidthUnit() const = 0;
  virtual void setLineWidthUnit(int32_t unit) = 0;
  virtual bool lineInterleaved() const = 0;
  virtual void setLineInterleaved(bool interleaved) = 0;

  virtual int32_t regionPattern() const = 0;  // brush pattern
  virtual void setRegionPattern(int32_t pattern) = 0;
  virtual Color regionColor() const = 0;  // foreground
  virtual void setRegionColor(Color color) = 0;
  virtual Color regionBackColor() const = 0;
  virtual void setRegionBackColor(Color color) = 0;
  virtual bool regionTransparent() const = 0;  // pattern drawn without its background
  virtual void setRegionTransparent(bool transparent) = 0;
  virtual int32_t regionBorderStyle() const = 0;  // pen pattern
  virtual void setRegionBorderStyle(int32_t pattern) = 0;
  virtual Color regionBorderColor() const = 0;
  virtual void setRegionBorderColor(Color color) = 0;
  virtual int32_t regionBorderWidth() const = 0;
  virtual void setRegionBorderWidth(int32_t width) = 0;
  virtual int32_t regionBorderWidthUnit() const = 0;
  virtual void setRegionBorderWidthUnit(int32_t unit) = 0;

  virtual int32_t symbolType() const = 0;
  virtual void setSymbolType(int32_t type) = 0;
  // A character code of symbolFont, or a vector symbol code 31..67.
  virtual int32_t symbolCharacter() const = 0;
  virtual void setSymbolCharacter(int32_t character) = 0;
  virtual std::shared_ptr<Font> symbolFont() const = 0;  // live
  virtual Color symbolFontColor() const = 0;
  virtual void setSymbolFontColor(Color color) = 0;
  virtual Color symbolFontBackColor() const = 0;
  virtual void setSymbolFontBackColor(Color color) = 0;
  virtual bool symbolFontHalo() const = 0;
  virtual void setSymbolFontHalo(bool halo) = 0;
  virtual bool symbolFontOpaque() const = 0;
  virtual void setSymbolFontOpaque(bool opaque) = 0;
  virtual bool symbolFontShadow() const = 0;
  virtual void setSymbolFontShadow(bool shadow) = 0;
  virtual int32_t symbolFontRotation() const = 0;
  virtual void setSymbolFontRotation(int32_t degrees) = 0;
  // A file name in the custom-symbol folder.
  virtual std::string symbolBitmapName() const = 0;
  virtual void setSymbolBitmapName(std::string_view name) = 0;
  virtual Color symbolBitmapColor() const = 0;
  virtual void setSymbolBitmapColor(Color color) = 0;
  virtual bool symbolBitmapOverrideColor() const = 0;
  virtual void setSymbolBitmapOverrideColor(bool overrideColor) = 0;
  virtual int32_t symbolBitmapSize() const = 0;
  virtual void setSymbolBitmapSize(int32_t points) = 0;
  virtual bool symbolBitmapTransparent() const = 0;
  virtual void setSymbolBitmapTransparent(bool transparent) = 0;
  virtual Color symbolVectorColor() const = 0;
  virtual void setSymbolVectorColor(Color color) = 0;
  virtual int32_t symbolVectorSize() const = 0;
  virtual void setSymbolVectorSize(int32_t points) = 0;

  virtual std::shared_ptr<Font> textFont() const = 0;  // live
  virtual Color textFontColor() const = 0;
  virtual void setTextFontColor(Color color) = 0;
  virtual Color textFontBackColor() const = 0;
  virtual void setTextFontBackColor(Color color) = 0;
  virtual bool textFontHalo() const = 0;
  virtual void setTextFontHalo(bool halo) = 0;
  virtual bool textFontOpaque() const = 0;
  virtual void setTextFontOpaque(bool opaque) = 0;
  virtual bool textFontShadow() const = 0;
  virtual void setTextFontShadow(bool shadow) = 0;
  virtual bool textFontAllCaps() const = 0;
  virtual void setTextFontAllCaps(bool allCaps) = 0;
  virtual bool textFontDblSpace() const = 0;
  virtual void setTextFontDblSpace(bool dblSpace) = 0;
  virtual int32_t textFontRotation() const = 0;
  virtual void setTextFontRotation(int32_t degrees) = 0;
};

// A layer's label settings. Zoom limits are view widths in the map's distance unit, stored as
// given without ordering checks.
class LabelProps : public Object {
 public:
  // Labels shown (together with the layer's autoLabel).
  virtual bool visible() const = 0;
  virtual void setVisible(bool visible) = 0;
  // The label style, live; only its text members apply. setStyle copies values.
  std::shared_ptr<StyleProps> style() const { return styleProps(); }
  virtual void setStyle(const StyleProps& style) = 0;
  virtual bool duplicate() const = 0;  // repeated label texts allowed
  virtual void setDuplicate(bool duplicate) = 0;
  virtual bool overlap() const = 0;  // overlapping labels allowed
  virtual void setOverlap(bool overlap) = 0;
  virtual int32_t labelMax() const = 0;  // most labels drawn
  virtual void setLabelMax(int32_t labelMax) = 0;
  // While set, labels are drawn only when labelZoomMin <= zoom <= labelZoomMax.
  virtual bool labelZoom() const = 0;
  virtual void setLabelZoom(bool labelZoom) = 0;
  virtual double labelZoomMin() const = 0;
  virtual void setLabelZoomMin(double width) = 0;
  virtual double labelZoomMax() const = 0;
  virtual void setLabelZoomMax(double width) = 0;
  virtual int32_t lineType() const = 0;  // kLabelLine*
  virtual void setLineType(int32_t lineType) = 0;
  virtual int32_t offset() const = 0;  // points between the anchor and the label
  virtual void setOffset(int32_t points) = 0;
  virtual bool parallel() const = 0;  // rotated along its line
  virtual void setParallel(bool parallel) = 0;
  virtual bool partialSegments() const = 0;  // lines only partly in view are labelled
  virtual void setPartialSegments(bool partialSegments) = 0;
  virtual int32_t position() const = 0;  // kLabel* position codes 0..8
  virtual void setPosition(int32_t position) = 0;

 protected:
  // Implements style(): the label style, live.
  virtual std::shared_ptr<StyleProps> styleProps() const = 0;
};

// A layer's display settings. Zoom limits are view widths in the map's distance unit, stored
// as given without ordering checks (the program sets the two one after the other).
class LayerProps : public Object {
 public:
  virtual std::string name() const = 0;
  virtual int32_t type() const = 0;  // kLayerType*
  // The table file's full path; a temporary layer's virtual "~" path; "" when it has none.
  virtual std::string fileSpec() const = 0;

  virtual bool visible() const = 0;
  virtual void setVisible(bool visible) = 0;
  virtual bool selectable() const = 0;
  virtual void setSelectable(bool selectable) = 0;
  virtual bool editable() const = 0;
  virtual void setEditable(bool editable) = 0;
  virtual bool showNodes() const = 0;
  virtual void setShowNodes(bool show) = 0;
  virtual bool showLineDirection() const = 0;
  virtual void setShowLineDirection(bool show) = 0;
  virtual bool showCentroids() const = 0;
  virtual void setShowCentroids(bool show) = 0;
  virtual bool autoLabel() const = 0;
  virtual void setAutoLabel(bool autoLabel) = 0;
  // While set, the layer is drawn only when zoomMin <= the map's zoom <= zoomMax.
  virtual bool zoomLayer() const = 0;
  virtual void setZoomLayer(bool zoomLayer) = 0;
  virtual double zoomMin() const = 0;
  virtual void setZoomMin(double width) = 0;
  virtual double zoomMax() const = 0;
  virtual void setZoomMax(double width) = 0;
  // While set, every feature is drawn with style(); otherwise each keeps its own.
  virtual bool overrideStyle() const = 0;
  virtual void setOverrideStyle(bool overrideStyle) = 0;

  // The layer's style, live. setStyle copies the given style's values into it.
  std::shared_ptr<StyleProps> style() const { return styleProps(); }
  virtual void setStyle(const StyleProps& style) = 0;
  // The layer's label settings, live.
  std::shared_ptr<LabelProps> labelProperties() const { return labelProps(); }

 protected:
  // Implement style() and labelProperties().
  virtual std::shared_ptr<StyleProps> styleProps() const = 0;
  virtual std::shared_ptr<LabelProps> labelProps() const = 0;
};

// A map's view. Zoom is the width of the view in mapUnit and is > 0; setting it keeps the
// centre. The centre is in the map's display coordinate system (degrees for longitude /
// latitude). Changing mapUnit keeps the view and re-expresses zoom.
class MapProps : public Object {
 public:
  virtual double zoom() const = 0;
  virtual void setZoom(double width) = 0;
  virtual double centerX() const = 0;
  virtual void setCenterX(double x) = 0;
  virtual double centerY() const = 0;
  virtual void setCenterY(double y) = 0;
  virtual int32_t mapUnit() const = 0;  // kUnit*
  virtual void setMapUnit(int32_t unit) = 0;
};

// ---------------------------------------------------------------------------------------
// MapX's own objects.

// A MapX style: a layer's, a label's or a feature's part, or a free one ("MapX.Style.4")
// with the defaults: solid black 1-pixel lines, solid white regions with a solid black
// border, vector symbol 35 (symbolFont "MapInfo Symbols" 12 pt), black Arial 10 pt text.
class Style : public StyleProps {
 public:
  // Modal pick dialogs seeded with the current values. OK writes the changed members into
  // this style in place; Cancel changes nothing and throws nothing.
  virtual void pickRegion() = 0;
  virtual void pickLine() = 0;
  virtual void pickSymbol() = 0;
  virtual void pickText() = 0;

  // Sample pictures, width x height pixels (a size below 1 is taken as 1), on white (the
  // text sample on backColor). destination is a file path (a BMP is written),
  // kExportToClipboard, or kExportToMemory (the picture goes to lastSample()). format must
  // be kExportFormatBitmap. A bad destination or format raises kErrorInvalidExport.
  virtual void exportRegionSample(std::string_view destination, int32_t format, int32_t width,
                                  int32_t height) = 0;
  virtual void exportLineSample(std::string_view destination, int32_t format, int32_t width,
                                int32_t height) = 0;
  virtual void exportSymbolSample(std::string_view destination, int32_t format, int32_t width,
                                  int32_t height) = 0;
  virtual void exportTextSample(std::string_view destination, int32_t format, int32_t width,
                                int32_t height, std::string_view text, Color backColor) = 0;
  virtual Picture lastSample() const = 0;
  // The program's way to a sample: the same as an export to kExportToMemory, answering the
  // picture, so the user's clipboard is never touched. text and backColor serve the text
  // sample only. Overriders do not repeat the default arguments.
  virtual Picture exportSample(SampleKind kind, int32_t width, int32_t height,
                               std::string_view text = "Ab", Color backColor = kWhite) = 0;
};

// Layer::labelProperties(), live. dataset must be bound to this layer, or nullptr
// (kErrorDatasetNotBound); setting another dataset clears dataField when the field is not in
// it. dataField must be a field of dataset (kErrorFieldNotFound); the label text is its value.
// Labels are drawn only while the layer's autoLabel and visible() are set, the zoom tests
// pass, and there is a dataField or a bound dataset (then its first field serves).
class LabelProperties : public LabelProps {
 public:
  // The label style as a MapX Style: the same live object LabelProps::style() answers.
  std::shared_ptr<Style> style() const { return labelStyle(); }
  virtual std::shared_ptr<Dataset> dataset() const = 0;
  virtual void setDataset(std::shared_ptr<Dataset> dataset) = 0;
  virtual std::shared_ptr<Field> dataField() const = 0;
  virtual void setDataField(std::shared_ptr<Field> field) = 0;

 protected:
  virtual std::shared_ptr<Style> labelStyle() const = 0;

 private:
  std::shared_ptr<StyleProps> styleProps() const final { return labelStyle(); }
};

// A rectangle: the extent of a map's view or of a layer, or a free one ("MapX.Rectangle.4").
class Rectangle : public Object {
 public:
  virtual double xMin() const = 0;
  virtual void setXMin(double x) = 0;
  virtual double yMin() const = 0;
  virtual void setYMin(double y) = 0;
  virtual double xMax() const = 0;
  virtual void setXMax(double x) = 0;
  virtual double yMax() const = 0;
  virtual void setYMax(double y) = 0;
  virtual double width() const = 0;
  virtual double height() const = 0;
  // Sets both corners, ordering them.
  virtual void set(double x1, double y1, double x2, double y2) = 0;
};

// A layer's coordinate system; read-only. type is a MapInfo projection number
// (kCoordSys*), units a distance unit code (kUnitDegree for longitude / latitude).
class CoordSys : public Object {
 public:
  virtual int32_t type() const = 0;
  virtual int32_t units() const = 0;
};

// A feature: internal geometry, a style (live) and attribute values. A free one
// ("MapX.Feature.4") serves host set-ups only.
class Feature : public Object {
 public:
  virtual int32_t type() const = 0;  // kFeatureType*
  virtual std::shared_ptr<Style> style() const = 0;
  virtual int32_t featureId() const = 0;
  virtual std::shared_ptr<Rectangle> bounds() const = 0;
  virtual double centerX() const = 0;
  virtual double centerY() const = 0;
};

// Layer::allFeatures(), live. add serves host set-ups only.
class Features : public Object {
 public:
  virtual int32_t count() const = 0;
  virtual std::shared_ptr<Feature> item(int32_t index) const = 0;
  virtual void add(std::shared_ptr<Feature> feature) = 0;
};

// A column of a layer's table, in table order.
class Field : public Object {
 public:
  virtual std::string name() const = 0;
  virtual int32_t type() const = 0;  // kFieldType*
  virtual int32_t width() const = 0;
};

// Dataset::fields(), live.
class Fields : public Object {
 public:
  virtual int32_t count() const = 0;
  virtual std::shared_ptr<Field> item(int32_t index) const = 0;
  // By name without regard to case; a miss raises kErrorFieldNotFound.
  virtual std::shared_ptr<Field> item(std::string_view name) const = 0;
};

// A layer dataset: a view of one layer's table rows and fields.
class Dataset : public Object {
 public:
  virtual std::string name() const = 0;
  virtual int32_t type() const = 0;  // kDatasetTypeLayer
  virtual std::shared_ptr<Layer> layer() const = 0;
  virtual std::shared_ptr<Fields> fields() const = 0;
  virtual int32_t rowCount() const = 0;
};

// Map::datasets(): every dataset of the map.
class Datasets : public Object {
 public:
  virtual int32_t count() const = 0;
  virtual std::shared_ptr<Dataset> item(int32_t index) const = 0;
  virtual std::shared_ptr<Dataset> item(std::string_view name) const = 0;
  // A new dataset bound to sourceLayer, a layer of this map. type must be kDatasetTypeLayer
  // (else kErrorInvalidDatasetType). An empty name gives the layer's name made unique with
  // " 2", " 3" ...; every call makes a new dataset.
  virtual std::shared_ptr<Dataset> add(int32_t type, std::shared_ptr<Layer> sourceLayer,
                                       std::string_view name = {}) = 0;
  virtual void remove(int32_t index) = 0;
  virtual void remove(std::string_view name) = 0;
};

// Layer::datasets(), live and read-only: the map's datasets bound to the layer, in creation
// order.
class LayerDatasets : public Object {
 public:
  virtual int32_t count() const = 0;
  virtual std::shared_ptr<Dataset> item(int32_t index) const = 0;
};

// A MapX layer. Raster and grid layers keep every display member, draw only by visible and the
// zoom members, and have no labels.
class Layer : public LayerProps {
 public:
  // The layer's style and label settings as MapX objects: the same live objects
  // LayerProps::style() and labelProperties() answer. The style starts as that of the first
  // feature of the predominant type, or the Style defaults.
  std::shared_ptr<Style> style() const { return layerStyle(); }
  std::shared_ptr<LabelProperties> labelProperties() const { return layerLabelProperties(); }

  virtual std::shared_ptr<LayerDatasets> datasets() const = 0;
  // Every feature; none for raster and grid layers.
  virtual std::shared_ptr<Features> allFeatures() const = 0;
  virtual std::shared_ptr<CoordSys> coordSys() const = 0;
  // The feature type most features have, the lowest code on a tie; kFeatureTypeNull without
  // features, kFeatureTypeUnknown for raster and grid layers.
  virtual int32_t predominantFeatureType() const = 0;
  virtual std::shared_ptr<Rectangle> bounds() const = 0;

 protected:
  virtual std::shared_ptr<Style> layerStyle() const = 0;
  virtual std::shared_ptr<LabelProperties> layerLabelProperties() const = 0;

 private:
  std::shared_ptr<StyleProps> styleProps() const final { return layerStyle(); }
  std::shared_ptr<LabelProps> labelProps() const final { return layerLabelProperties(); }
};

// The recipe for a new layer ("MapX.LayerInfo.4"), for Layers::add. type is a kLayerInfoType*
// code. Parameters: "Name" (String), "FileSpec" (String), "Features" (a Features collection,
// deep-copied); a repeated name replaces its value, any other name raises
// kErrorInvalidArgument. Layers::add checks them against the type: an unknown type raises
// kErrorInvalidLayerInfoType, a missing required parameter kErrorMissingLayerInfoParameter.
class LayerInfo : public Object {
 public:
  virtual int32_t type() const = 0;
  virtual void setType(int32_t type) = 0;
  virtual void addParameter(std::string_view name, const Variant& value) = 0;
};

// Map::layers(). Positions change at once after add, move and remove, so the same calls on
// two maps listing the same layers give the same result. Names match without regard to case,
// the first match from the top winning. A bad index raises kErrorInvalidIndex, a missing name
// kErrorLayerNotFound. Overriders do not repeat the default arguments.
class Layers : public Object {
 public:
  virtual int32_t count() const = 0;
  virtual std::shared_ptr<Layer> item(int32_t index) const = 0;
  virtual std::shared_ptr<Layer> item(std::string_view name) const = 0;
  // Adds a layer at position (1 the top; above count appends at the bottom; below 1 raises
  // kErrorInvalidArgument), from a LayerInfo or from a table file whose kind sets the type.
  virtual std::shared_ptr<Layer> add(std::shared_ptr<LayerInfo> info, int32_t position = 1) = 0;
  virtual std::shared_ptr<Layer> add(std::string_view fileSpec, int32_t position = 1) = 0;
  // A new empty normal layer. With no fileSpec its table is in memory and its fileSpec is
  // "<temp>/~<name>.tab"; with one, an empty table file is created there.
  virtual std::shared_ptr<Layer> createLayer(std::string_view name, std::string_view fileSpec = {},
                                             int32_t position = 1) = 0;
  // The layer at from goes to to; those between shift by one.
  virtual void move(int32_t from, int32_t to) = 0;
  virtual void remove(int32_t index) = 0;
  virtual void remove(std::string_view name) = 0;
  // Removes every layer and the map's datasets bound to them.
  virtual void removeAll() = 0;
};

// Map::title(), live: drawn at the top of the map while visible and not empty.
class Title : public Object {
 public:
  virtual std::string caption() const = 0;
  virtual void setCaption(std::string_view caption) = 0;
  virtual bool visible() const = 0;
  virtual void setVisible(bool visible) = 0;
};

// A MapX map: a windowless one ("MapX.Map.4") or a map control. A control's window members
// (Visible, Left, Top, Width, Height, hWnd, Enabled) belong to its control, not to this
// interface.
class Map : public MapProps {
 public:
  virtual std::shared_ptr<Layers> layers() const = 0;
  virtual std::shared_ptr<Datasets> datasets() const = 0;
  // While false the map's widget does not repaint, though changes apply; setting it true
  // repaints once.
  virtual bool autoRedraw() const = 0;
  virtual void setAutoRedraw(bool autoRedraw) = 0;
  // Repaints now, even while autoRedraw is false.
  virtual void refresh() = 0;
  virtual int32_t currentTool() const = 0;  // kTool*
  virtual void setCurrentTool(int32_t tool) = 0;
  // The geoset file the map was built from, or "". Setting a file replaces the layers and view
  // with the geoset's (an unreadable file raises kErrorCannotOpenTable); setting "" only
  // remembers it.
  virtual std::string geoset() const = 0;
  virtual void setGeoset(std::string_view geoset) = 0;
  virtual std::shared_ptr<Title> title() const = 0;
  virtual std::shared_ptr<Rectangle> bounds() const = 0;  // the view's extent
};

}  // namespace platform::mapx
