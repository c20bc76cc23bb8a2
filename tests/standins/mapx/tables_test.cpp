// Layers loaded from table files: the sample tables' features, values, styles and coordinate
// system; raster tables and images; text objects; geosets.
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QImage>
#include <fstream>

#include "mapx_fixture.h"
#include "platform/mapx.h"
#include "standins/mapx/layer.h"

namespace standins::mapx {
namespace {

using namespace testing_support;
namespace px = platform::mapx;
using platform::Variant;

// Fixture giving each test its own temp folder named after the test. The folder is cleared in
// SetUp and removed in TearDown.
class TablesTest : public MapxTest {
 protected:
  void SetUp() override {
    MapxTest::SetUp();
    dir_ = fs::temp_directory_path() /
           ("mapx_tables_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears anything left from an earlier interrupted run before the folder is recreated.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    MapxTest::TearDown();
  }
  std::string write(std::string_view name, std::string_view text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the path is returned; binary mode keeps "\n" unchanged.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  // A 20 x 10 px image placed over 140..150 E, 30..35 S by a raster table.
  std::string rasterTable(std::string_view type = "RASTER") {
    // One flat fill colour, so a rendered pixel can be compared exactly.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    image.save(QString::fromStdString((dir_ / "photo.png").string()));
    // Three control points map pixel (0,0) to 140,-30, (20,0) to 150,-30 and (0,10) to 140,-35.
    // The 20 px width thus spans 10 degrees and the 10 px height spans 5.
    return write("photo.tab",
                 "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n"
                 "  File \"photo.png\"\n  Type \"" +
                     std::string(type) +
                     "\"\n  (140,-30) (0,0) Label \"Pt 1\",\n"
                     "  (150,-30) (20,0) Label \"Pt 2\",\n"
                     "  (140,-35) (0,10) Label \"Pt 3\"\n"
                     "  CoordSys Earth Projection 1, 104\n  Units \"degree\"\n");
  }

  // Per-test folder, removed in both SetUp and TearDown.
  fs::path dir_;
};

// Returns feature `feature` of layer `layer`, both 1-based, as the concrete FeatureObject, or null
// if the cast fails.
std::shared_ptr<FeatureObject> featureOf(const std::shared_ptr<MapObject>& map, int layer,
                                         int feature) {
  return std::dynamic_pointer_cast<FeatureObject>(
      map->layers()->item(layer)->allFeatures()->item(feature));
}

TEST_F(TablesTest, SampleTablesLoadAsNormalLayersWithTheirFeatures) {
  const auto map = sampleMap({"Cities", "Roads", "States"});
  struct Expected {
    const char* name;
    int32_t count;
    int32_t predominant;
  };
  const Expected expected[] = {{"Cities", 5, px::kFeatureTypeSymbol},
                               {"Roads", 4, px::kFeatureTypeLine},
                               {"States", 6, px::kFeatureTypeRegion}};
  ASSERT_EQ(map->layers()->count(), 3);
  // Layers come back in the order given to sampleMap, at index i + 1.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].name);
    const auto layer = map->layers()->item(i + 1);
    EXPECT_EQ(layer->name(), expected[i].name);
    EXPECT_EQ(layer->type(), px::kLayerTypeNormal);
    // fileSpec is the absolute, lexically normalised path of the sample table.
    EXPECT_EQ(layer->fileSpec(), (fs::absolute(sampleTable(std::string(expected[i].name) + ".tab")))
                                     .lexically_normal()
                                     .string());
    EXPECT_EQ(layer->allFeatures()->count(), expected[i].count);
    EXPECT_EQ(layer->predominantFeatureType(), expected[i].predominant);
    EXPECT_EQ(layer->coordSys()->type(), px::kCoordSysLongLat);
    EXPECT_EQ(layer->coordSys()->units(), px::kUnitDegree);
  }
  // Lookup by name ignores case: "states" finds "States".
  const auto states = map->layers()->item("states");
  EXPECT_EQ(states->allFeatures()->item(3)->type(), px::kFeatureTypeRegion);
  EXPECT_EQ(states->allFeatures()->item(3)->featureId(), 3);
  EXPECT_NEAR(states->bounds()->xMin(), 140, 1e-9);
  EXPECT_NEAR(states->bounds()->yMax(), -29.6, 1e-9);
  const auto road = featureOf(map, 2, 4);
  // The expected centre x is the midpoint of 141 and 143.5, that is 142.25.
  EXPECT_NEAR(road->centerX(), (141 + 143.5) / 2, 1e-9);
  // values()[0] is the road's first column.
  EXPECT_EQ(road->values()[0].toString(), "Dunmere Spur");
}

TEST_F(TablesTest, FeatureStylesComeFromTheTableAsBgrColours) {
  const auto map = sampleMap({"Cities", "Roads", "States"});
  // States 4: Brush (5, red) with a solid black pen; States 5 has a transparent brush and a
  // 2-pixel grey border; States 6 is hollow.
  const auto hatched = featureOf(map, 3, 4)->style();
  EXPECT_EQ(hatched->regionPattern(), 5);
  // The table's red brush reads back in BGR order as 0x0000FF.
  EXPECT_EQ(hatched->regionColor(), 0x0000FF);
  EXPECT_EQ(hatched->regionBackColor(), 0xFFFFFF);
  EXPECT_FALSE(hatched->regionTransparent());
  EXPECT_EQ(hatched->regionBorderStyle(), px::kPenSolid);
  const auto clear = featureOf(map, 3, 5)->style();
  EXPECT_TRUE(clear->regionTransparent());
  EXPECT_EQ(clear->regionBorderWidth(), 2);
  EXPECT_EQ(clear->regionBorderColor(), 0x808080);
  EXPECT_EQ(featureOf(map, 3, 6)->style()->regionPattern(), px::kBrushNone);
  // Roads 4: Pen (2,5,32768).
  const auto dashed = featureOf(map, 2, 4)->style();
  EXPECT_EQ(dashed->lineStyle(), 5);
  EXPECT_EQ(dashed->lineWidth(), 2);
  // Pen widths from the table are in pixels.
  EXPECT_EQ(dashed->lineWidthUnit(), px::kWidthUnitPixels);
  // The pen colour 32768 is 0x008000 in hex; it is symmetric, so byte order does not change it.
  EXPECT_EQ(dashed->lineColor(), 0x008000);
  // Cities: a vector symbol, a font symbol and a custom bitmap symbol.
  const auto vector = featureOf(map, 1, 1)->style();
  EXPECT_EQ(vector->symbolType(), px::kSymbolTypeVector);
  EXPECT_EQ(vector->symbolCharacter(), 35);
  EXPECT_EQ(vector->symbolVectorColor(), 0x0000FF);
  EXPECT_EQ(vector->symbolVectorSize(), 12);
  const auto font = featureOf(map, 1, 3)->style();
  EXPECT_EQ(font->symbolType(), px::kSymbolTypeFont);
  EXPECT_EQ(font->symbolCharacter(), 65);
  EXPECT_EQ(font->symbolFont()->name(), "MapInfo Symbols");
  EXPECT_EQ(font->symbolFont()->size(), 14);
  const auto bitmap = featureOf(map, 1, 4)->style();
  EXPECT_EQ(bitmap->symbolType(), px::kSymbolTypeBitmap);
  // The bitmap symbol keeps its file name, size and two flags from the table.
  EXPECT_EQ(bitmap->symbolBitmapName(), "Pin1-32.bmp");
  EXPECT_EQ(bitmap->symbolBitmapSize(), 18);
  EXPECT_TRUE(bitmap->symbolBitmapTransparent());
  EXPECT_FALSE(bitmap->symbolBitmapOverrideColor());
}

TEST_F(TablesTest, LayerStyleStartsAsTheFirstFeatureOfThePredominantType) {
  const auto map = sampleMap({"Cities", "States"});
  // The layer style copies the first Cities feature, the vector symbol checked above.
  EXPECT_EQ(map->layers()->item(1)->style()->symbolCharacter(), 35);
  EXPECT_EQ(map->layers()->item(1)->style()->symbolVectorColor(), 0x0000FF);
  // The stored value is the commented colour with its bytes reversed.
  EXPECT_EQ(map->layers()->item(2)->style()->regionColor(), 0xCADDFF);  // #FFDDCA
  // A layer without features keeps the defaults.
  const auto empty = map->layers()->createLayer("Scratch", {}, 1);
  EXPECT_EQ(empty->predominantFeatureType(), px::kFeatureTypeNull);
  // Compared whole against a default-constructed StyleValues.
  EXPECT_EQ(valuesOf(*empty->style()), StyleValues{});
}

TEST_F(TablesTest, DatasetFieldsAreTheTableColumnsInOrder) {
  const auto map = sampleMap({"States"});
  // No field list is given, so the dataset takes every table column.
  const auto dataset = map->datasets()->add(px::kDatasetTypeLayer, map->layers()->item(1), {});
  const auto fields = dataset->fields();
  ASSERT_EQ(fields->count(), 6);
  const std::pair<const char*, int32_t> columns[] = {
      {"Name", px::kFieldTypeText},         {"Abbrev", px::kFieldTypeText},
      {"Population", px::kFieldTypeNumber}, {"Area", px::kFieldTypeNumber},
      {"Founded", px::kFieldTypeDate},      {"Coastal", px::kFieldTypeText}};
  for (int i = 0; i < 6; ++i) {
    // Field items are 1-based and follow the table's column order.
    EXPECT_EQ(fields->item(i + 1)->name(), columns[i].first);
    EXPECT_EQ(fields->item(i + 1)->type(), columns[i].second);
  }
  // Field lookup by name ignores case: "NAME" finds "Name".
  EXPECT_EQ(fields->item("NAME")->width(), 24);
  EXPECT_EQ(dataset->rowCount(), 6);
  // An unknown name and an index past the count raise different errors.
  EXPECT_EQ(errorOf([&] { fields->item("Capital"); }), px::kErrorFieldNotFound);
  EXPECT_EQ(errorOf([&] { fields->item(7); }), px::kErrorInvalidIndex);
}

TEST_F(TablesTest, RasterTablesAndImagesAreRasterLayersWithoutFeatures) {
  const std::string tab = rasterTable();
  auto map = std::make_shared<MapObject>();
  const auto fromTab = map->layers()->add(tab, 1);
  EXPECT_EQ(fromTab->type(), px::kLayerTypeRaster);
  // The layer name is the file name without its extension.
  EXPECT_EQ(fromTab->name(), "photo");
  EXPECT_EQ(fromTab->allFeatures()->count(), 0);
  // Raster layers report unknown, whereas the empty normal layer above reports null.
  EXPECT_EQ(fromTab->predominantFeatureType(), px::kFeatureTypeUnknown);
  EXPECT_NEAR(fromTab->bounds()->xMin(), 140, 1e-6);
  EXPECT_NEAR(fromTab->bounds()->xMax(), 150, 1e-6);
  EXPECT_NEAR(fromTab->bounds()->yMin(), -35, 1e-6);
  EXPECT_EQ(fromTab->coordSys()->type(), px::kCoordSysLongLat);
  // A bare image file also opens as a raster layer.
  EXPECT_EQ(map->layers()->add((dir_ / "photo.png").string(), 1)->type(), px::kLayerTypeRaster);
  // The map drew the image where the table placed it.
  const QImage image = map->render(100, 50);
  // The centre pixel of the 100 x 50 render must lie inside the placed image and show its fill
  // colour.
  EXPECT_EQ(image.pixelColor(50, 25), QColor(200, 30, 30));
}

TEST_F(TablesTest, GridTablesAreGridLayers) {
  // The same table with Type "GRID" gives a grid layer instead of a raster one.
  const std::string tab = rasterTable("GRID");
  auto map = std::make_shared<MapObject>();
  const auto layer = map->layers()->add(tab, 1);
  EXPECT_EQ(layer->type(), px::kLayerTypeGrid);
  EXPECT_EQ(layer->allFeatures()->count(), 0);
  EXPECT_EQ(layer->predominantFeatureType(), px::kFeatureTypeUnknown);
}

// A seamless table over copies of States and Cities: a table of sheets whose definition says
// it is seamless.
std::string seamlessTable(const fs::path& dir) {
  // Copies the four files of each sample table, so the sheet names resolve next to the new
  // seamless table.
  for (const char* table : {"States", "Cities"})
    for (const char* ext : {".tab", ".dat", ".map", ".id"})
      fs::copy(sampleTable(std::string(table) + ext), dir);
  const std::string file = (dir / "Sheets.tab").string();
  // Registers the drivers before the lookup; the MapInfo driver writes the table file set.
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MapInfo File");
  // A vector dataset: raster size 0, no bands and no data type.
  GDALDataset* ds = driver->Create(file.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  OGRSpatialReference srs;
  srs.importFromEPSG(4326);
  // Traditional GIS order keeps x as longitude, matching the WKT coordinates below.
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRLayer* layer = ds->CreateLayer("Sheets", &srs, wkbPolygon, nullptr);
  OGRFieldDefn table("Table", OFTString), description("Description", OFTString);
  table.SetWidth(100);
  description.SetWidth(100);
  // The field widths are set before creation so the sheet file names fit.
  EXPECT_EQ(layer->CreateField(&table), OGRERR_NONE);
  EXPECT_EQ(layer->CreateField(&description), OGRERR_NONE);
  // One sheet row per table; both use the same polygon over 140..154 E and 39..29 S.
  for (const char* sheet : {"States.tab", "Cities.tab"}) {
    OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
    // Column 0 names the sheet's table file, relative to the seamless table.
    f->SetField(0, sheet);
    f->SetField(1, sheet);
    OGRGeometry* g = nullptr;
    OGRGeometryFactory::createFromWkt("POLYGON((140 -39,154 -39,154 -29,140 -29,140 -39))", nullptr,
                                      &g);
    // SetGeometryDirectly hands g to the feature, which frees it in DestroyFeature.
    f->SetGeometryDirectly(g);
    EXPECT_EQ(layer->CreateFeature(f), OGRERR_NONE);
    OGRFeature::DestroyFeature(f);
  }
  // Closes the dataset so its files are written before the metadata block is appended to the .tab.
  GDALClose(ds);
  std::ofstream(file, std::ios::app) << "begin_metadata\n\"\\IsSeamless\" = \"TRUE\"\n"
                                        "\"\\IsReadOnly\" = \"FALSE\"\nend_metadata\n";
  return file;
}

TEST_F(TablesTest, SeamlessTablesAreGridLayersDrawnAsTheirSheets) {
  const std::string file = seamlessTable(dir_);
  auto map = std::make_shared<MapObject>();
  const auto layer = map->layers()->add(file, 1);
  EXPECT_EQ(layer->type(), px::kLayerTypeGrid);
  EXPECT_EQ(layer->allFeatures()->count(), 0);
  EXPECT_EQ(layer->predominantFeatureType(), px::kFeatureTypeUnknown);
  // The sheets' features (six states and five cities) give the extent and the drawing.
  EXPECT_NEAR(layer->bounds()->xMax(), 153.2, 1e-9);
  const QImage drawn = map->render(100, 80);
  // A point inside a state renders in the States fill, the same colour read as BGR 0xCADDFF
  // earlier.
  EXPECT_EQ(drawn.pixelColor(map->toPixel(140.5, -33.5, 100, 80).toPoint()),
            QColor(0xFF, 0xDD, 0xCA));
}

TEST_F(TablesTest, TextObjectsAreTextFeaturesWithTheirFont) {
  // The text object carries its string, a bounding box and a Font clause; the point carries a
  // Symbol clause. The .mid file holds one row per object.
  write("Notes.mif",
        "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\n"
        "CoordSys Earth Projection 1, 104\nColumns 1\n  Note Char(10)\nData\n\n"
        "Text\n    \"Harbour\"\n    142 -32 144 -31.5\n    Font (\"Arial\",1,0,255)\n"
        "Point 143 -33\n    Symbol (35,0,12)\n");
  write("Notes.mid", "\"a\"\n\"b\"\n");
  auto map = std::make_shared<MapObject>();
  const auto layer = map->layers()->add((dir_ / "Notes.mif").string(), 1);
  ASSERT_EQ(layer->allFeatures()->count(), 2);
  const auto text = std::dynamic_pointer_cast<FeatureObject>(layer->allFeatures()->item(1));
  EXPECT_EQ(text->type(), px::kFeatureTypeText);
  // The feature keeps the text string given in the file.
  EXPECT_EQ(text->text(), "Harbour");
  EXPECT_EQ(text->style()->textFont()->name(), "Arial");
  EXPECT_TRUE(text->style()->textFont()->bold());
  EXPECT_EQ(text->style()->textFontColor(), 0xFF0000);  // Font colour 255 is blue
  // One text and one symbol: the lower code wins the tie.
  EXPECT_EQ(layer->predominantFeatureType(), px::kFeatureTypeSymbol);
}

// A missing file and a file that is not a table both raise the cannot-open error, and neither adds
// a layer.
TEST_F(TablesTest, FilesThatCannotBeReadRaise1003) {
  const std::string garbage = write("Broken.tab", "this is no table\n");
  auto map = std::make_shared<MapObject>();
  for (const std::string& file : {(dir_ / "Missing.tab").string(), garbage}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(errorOf([&] { map->layers()->add(file, 1); }), px::kErrorCannotOpenTable);
  }
  EXPECT_EQ(map->layers()->count(), 0);
}

TEST_F(TablesTest, GeosetReplacesLayersAndViewAndIsRemembered) {
  // Copies States with its index file, and Roads, so the geoset's relative FILE entries resolve in
  // the folder.
  fs::copy(sampleTable("States.tab"), dir_);
  for (const char* ext : {".dat", ".map", ".id", ".ind"})
    fs::copy(sampleTable(std::string("States") + ext), dir_);
  for (const char* ext : {".tab", ".dat", ".map", ".id"})
    fs::copy(sampleTable(std::string("Roads") + ext), dir_);
  const std::string gst =
      write("Region.gst",
            "!GEOSET\n!VERSION 400\n\nbegin_metadata\n\"\\GEOSET\" = \"\"\n"
            "\"\\GEOSET\\NAME\" = \"Region map\"\n\"\\GEOSET\\CENTER\" = \"146,-33\"\n"
            "\"\\GEOSET\\ZOOMLEVEL\" = \"500\"\n\"\\GEOSET\\MAPUNIT\" = \"Kilometer\"\n"
            "\"\\TABLE\\1\\FILE\" = \"Roads.tab\"\n\"\\TABLE\\1\\ISVISIBLE\" = \"FALSE\"\n"
            "\"\\TABLE\\2\\FILE\" = \"States.tab\"\n\"\\TABLE\\2\\AUTOLABEL\" = \"TRUE\"\n"
            "\"\\TABLE\\2\\LABEL\\FIELD\" = \"Abbrev\"\n\"\\TABLE\\2\\LABEL\\POSITION\" = \"7\"\n"
            "\"\\TABLE\\2\\ZOOM\\ALLOW\" = \"TRUE\"\n\"\\TABLE\\2\\ZOOM\\MAX\" = \"900\"\n"
            "\"\\TABLE\\2\\OVERRIDESTYLE\" = \"TRUE\"\nend_metadata\n");
  // Starts with a Cities layer, which the geoset must replace.
  const auto map = sampleMap({"Cities"});
  map->setGeoset(gst);
  EXPECT_EQ(map->geoset(), gst);
  EXPECT_EQ(map->geosetName(), "Region map");
  // Only the geoset's two tables remain, in TABLE order; Cities is gone.
  ASSERT_EQ(map->layers()->count(), 2);
  const auto roads = map->layers()->item(1), states = map->layers()->item(2);
  EXPECT_EQ(roads->name(), "Roads");
  EXPECT_FALSE(roads->visible());
  EXPECT_TRUE(states->autoLabel());
  EXPECT_TRUE(states->zoomLayer());
  EXPECT_EQ(states->zoomMax(), 900);
  EXPECT_TRUE(states->overrideStyle());
  // The geoset's label position 7 comes back as kLabelCenterBelow.
  EXPECT_EQ(states->labelProperties()->position(), px::kLabelCenterBelow);
  ASSERT_NE(states->labelProperties()->dataField(), nullptr);
  EXPECT_EQ(states->labelProperties()->dataField()->name(), "Abbrev");
  // Map unit, zoom and centre come from the geoset's metadata.
  EXPECT_EQ(map->mapUnit(), px::kUnitKilometer);
  EXPECT_EQ(map->zoom(), 500);
  EXPECT_EQ(map->centerX(), 146);
  EXPECT_EQ(map->centerY(), -33);

  // "" is remembered and changes nothing else; an unreadable file raises 1003.
  map->setGeoset("");
  EXPECT_EQ(map->geoset(), "");
  EXPECT_EQ(map->layers()->count(), 2);
  // A missing file and a file that is not a geoset both raise the cannot-open error.
  EXPECT_EQ(errorOf([&] { map->setGeoset((dir_ / "none.gst").string()); }),
            px::kErrorCannotOpenTable);
  EXPECT_EQ(errorOf([&] { map->setGeoset(write("bad.gst", "not a geoset\n")); }),
            px::kErrorCannotOpenTable);
}

}  // namespace
}  // namespace standins::mapx
