// The codes the program tests or sends by number, each named once: what the grid shows, MapInfo's
// window types and window states, the attribute codes of MapBasic's WindowInfo, MapperInfo,
// LayerInfo, TableInfo, ColumnInfo, ObjectInfo and related functions with the answers the
// program tells apart, the feature types and the layer kinds.
#pragma once

#include <cstdint>

namespace tessaly {

// --- Grid kinds (gGridKind): what the layer window's grid shows ---
inline constexpr int16_t kLayerGrid = 1;   // the layers of a map window
inline constexpr int16_t kLayoutGrid = 3;  // the frames of a layout window
// From 1099 on the grid is table-like: one row a record of a MapInfo table. 1101 and 1102 are
// table-like kinds too, with no grid of their own.
inline constexpr int16_t kTableGrid = 1099;      // the rows of a browsed table
inline constexpr int16_t kWorkspaceGrid = 1100;  // the lines of a workspace
inline constexpr int16_t kMetadataGrid = 1103;   // the metadata keys of a table

constexpr bool isTableGrid(int32_t kind) {
  return kind >= kTableGrid;
}

// --- MapBasic window types (WindowInfo code kWinInfoType) ---
inline constexpr int16_t kWinTypeMap = 1;
inline constexpr int16_t kWinTypeBrowser = 2;
inline constexpr int16_t kWinTypeLayout = 3;
inline constexpr int16_t kWinTypeGraph = 4;
inline constexpr int16_t kWinTypeLegend = 27;
inline constexpr int16_t kWinTypePrismMap = 28;
inline constexpr int16_t kWinTypeCartoLegend = 1009;

// --- Window states: showCmd of a window's placement (MapInfo's main window) ---
inline constexpr int32_t kShowNormal = 1;
inline constexpr int32_t kShowMinimized = 2;
inline constexpr int32_t kShowMaximized = 3;
inline constexpr int32_t kShowMinNoActive = 6;
inline constexpr int32_t kShowRestore = 9;

// --- WindowInfo codes ---
inline constexpr int64_t kWinInfoName = 1;
inline constexpr int64_t kWinInfoType = 3;
inline constexpr int64_t kWinInfoWidth = 4;
inline constexpr int64_t kWinInfoHeight = 5;
inline constexpr int64_t kWinInfoX = 6;
inline constexpr int64_t kWinInfoY = 7;
inline constexpr int64_t kWinInfoTable = 10;  // a layout's table
inline constexpr int64_t kWinInfoId = 13;

// --- MapperInfo codes ---
inline constexpr int64_t kMapperInfoZoom = 1;
inline constexpr int64_t kMapperInfoScale = 2;
inline constexpr int64_t kMapperInfoCenterX = 3;
inline constexpr int64_t kMapperInfoCenterY = 4;
inline constexpr int64_t kMapperInfoLayers = 9;
inline constexpr int64_t kMapperInfoDistUnits = 12;

// --- SystemInfo codes ---
inline constexpr int64_t kSysInfoFrameHandle = 9;  // MapInfo's frame window handle

// --- LayerInfo codes ---
inline constexpr int64_t kLayerInfoName = 1;  // beside MapInfo the layer's table name
inline constexpr int64_t kLayerInfoEditable = 2;
inline constexpr int64_t kLayerInfoSelectable = 3;
inline constexpr int64_t kLayerInfoZoomLayered = 4;
inline constexpr int64_t kLayerInfoZoomMin = 5;
inline constexpr int64_t kLayerInfoZoomMax = 6;
inline constexpr int64_t kLayerInfoPath = 8;
inline constexpr int64_t kLayerInfoDisplay = 9;
inline constexpr int64_t kLayerInfoOverrideLine = 10;
inline constexpr int64_t kLayerInfoOverridePen = 11;
inline constexpr int64_t kLayerInfoOverrideBrush = 12;
inline constexpr int64_t kLayerInfoOverrideSymbol = 13;
inline constexpr int64_t kLayerInfoOverrideFont = 14;
inline constexpr int64_t kLayerInfoLabelExpression = 15;
inline constexpr int64_t kLayerInfoLabelLine = 16;
inline constexpr int64_t kLayerInfoLabelFont = 18;
inline constexpr int64_t kLayerInfoLabelParallel = 19;
inline constexpr int64_t kLayerInfoLabelPosition = 20;
inline constexpr int64_t kLayerInfoArrows = 21;
inline constexpr int64_t kLayerInfoNodes = 22;
inline constexpr int64_t kLayerInfoCentroids = 23;
inline constexpr int64_t kLayerInfoType = 24;
inline constexpr int64_t kLayerInfoLabelVisibility = 25;
inline constexpr int64_t kLayerInfoLabelZoomMin = 26;
inline constexpr int64_t kLayerInfoLabelZoomMax = 27;
inline constexpr int64_t kLayerInfoAutoLabel = 28;
inline constexpr int64_t kLayerInfoLabelOverlap = 29;
inline constexpr int64_t kLayerInfoLabelDuplicates = 30;
inline constexpr int64_t kLayerInfoLabelOffset = 31;
inline constexpr int64_t kLayerInfoLabelMax = 32;
inline constexpr int64_t kLayerInfoLabelPartialSegments = 33;

// Display modes (LayerInfo kLayerInfoDisplay).
inline constexpr int32_t kDisplayOff = 0;
inline constexpr int32_t kDisplayGraphic = 1;
inline constexpr int32_t kDisplayGlobal = 2;
inline constexpr int32_t kDisplayValue = 3;

// Label visibility (LayerInfo kLayerInfoLabelVisibility).
inline constexpr int32_t kLabelsOff = 1;
inline constexpr int32_t kLabelsZoomed = 2;
inline constexpr int32_t kLabelsOn = 3;

// --- Layer kinds (gLayerKind): LayerInfo kLayerInfoType as the layer members answer it ---
inline constexpr int16_t kLayerKindNormal = 0;
inline constexpr int16_t kLayerKindCosmetic = 1;
inline constexpr int16_t kLayerKindRaster = 2;
inline constexpr int16_t kLayerKindThematic = 3;
inline constexpr int16_t kLayerKindGrid = 4;  // a grid image; the layer members answer it as raster

// --- TableInfo codes ---
inline constexpr int64_t kTableInfoName = 1;
inline constexpr int64_t kTableInfoNumber = 2;
inline constexpr int64_t kTableInfoType = 3;
inline constexpr int64_t kTableInfoColumns = 4;
inline constexpr int64_t kTableInfoMappable = 5;
inline constexpr int64_t kTableInfoReadOnly = 6;
inline constexpr int64_t kTableInfoRows = 8;
inline constexpr int64_t kTableInfoEdited = 9;
inline constexpr int64_t kTableInfoFastEdit = 10;
inline constexpr int64_t kTableInfoUndo = 11;
inline constexpr int64_t kTableInfoUserEdit = 16;
inline constexpr int64_t kTableInfoFile = 19;
inline constexpr int64_t kTableInfoMinX = 20;
inline constexpr int64_t kTableInfoMinY = 21;
inline constexpr int64_t kTableInfoMaxX = 22;
inline constexpr int64_t kTableInfoMaxY = 23;
inline constexpr int64_t kTableInfoSeamless = 24;
inline constexpr int64_t kTableInfoCoordSys = 29;

// Table types (TableInfo kTableInfoType).
inline constexpr int32_t kTableTypeBase = 1;
inline constexpr int32_t kTableTypeQuery = 2;

// --- ColumnInfo codes ---
inline constexpr int64_t kColumnInfoName = 1;
inline constexpr int64_t kColumnInfoType = 3;
inline constexpr int64_t kColumnInfoWidth = 4;
inline constexpr int64_t kColumnInfoDecimals = 5;
// ColumnInfo's column types (code 3).
inline constexpr int64_t kColumnTypeChar = 1;
inline constexpr int64_t kColumnTypeDecimal = 2;
inline constexpr int64_t kColumnTypeFloat = 3;
inline constexpr int64_t kColumnTypeInteger = 4;
inline constexpr int64_t kColumnTypeSmallint = 5;
inline constexpr int64_t kColumnTypeDate = 6;
inline constexpr int64_t kColumnTypeLogical = 7;
inline constexpr int64_t kColumnTypeLargeInt = 9;

// --- ObjectInfo codes ---
inline constexpr int64_t kObjInfoType = 1;
inline constexpr int64_t kObjInfoStyle = 2;
inline constexpr int64_t kObjInfoFrameWindow = 4;  // a frame's window id
inline constexpr int64_t kObjInfoFrameTitle = 6;
inline constexpr int64_t kObjInfoFillFrame = 7;

// Object types (ObjectInfo kObjInfoType).
inline constexpr int32_t kObjTypeArc = 1;
inline constexpr int32_t kObjTypeEllipse = 2;
inline constexpr int32_t kObjTypeLine = 3;
inline constexpr int32_t kObjTypePolyline = 4;
inline constexpr int32_t kObjTypePoint = 5;
inline constexpr int32_t kObjTypeFrame = 6;
inline constexpr int32_t kObjTypeRegion = 7;
inline constexpr int32_t kObjTypeRectangle = 8;
inline constexpr int32_t kObjTypeRoundedRectangle = 9;
inline constexpr int32_t kObjTypeText = 10;

// --- ObjectGeography codes ---
inline constexpr int64_t kObjGeoMinX = 1;
inline constexpr int64_t kObjGeoMinY = 2;
inline constexpr int64_t kObjGeoMaxX = 3;
inline constexpr int64_t kObjGeoMaxY = 4;
inline constexpr int64_t kObjGeoCentroid = 5;

// --- SelectionInfo and CommandInfo codes ---
inline constexpr int64_t kSelInfoTable = 1;
inline constexpr int64_t kSelInfoQuery = 2;
inline constexpr int64_t kSelInfoRows = 3;
inline constexpr int64_t kCmdInfoRowId = 2;

// --- StyleAttr codes ---
inline constexpr int64_t kStyleAttrPenPattern = 2;

// --- Feature types: MapX's codes, which the program uses for both hosts ---
inline constexpr int16_t kFeatureRegion = 0;
inline constexpr int16_t kFeatureLine = 1;
inline constexpr int16_t kFeatureSymbol = 2;
inline constexpr int16_t kFeatureMixed = 3;
inline constexpr int16_t kFeatureUnknown = 4;
inline constexpr int16_t kFeatureText = 5;

}  // namespace tessaly
