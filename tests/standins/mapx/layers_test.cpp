// The layer list: adding from files and LayerInfo recipes, creating, moving and removing with
// positional renumbering; datasets and the label dataset and field rules; the errors with
// their numbers; the transcript of the list's changes.
#include "standins/mapx/layers.h"
#include "mapx_fixture.h"
#include "platform/mapx.h"
#include "standins/mapx/layer.h"

namespace standins::mapx {
namespace {

using namespace testing_support;
namespace px = platform::mapx;
using platform::Variant;

// Collects the layer names from top to bottom through ownLayers(), the typed list, so a test can
// check the whole order in one assertion.
std::vector<std::string> names(const MapObject& map) {
  std::vector<std::string> out;
  for (const auto& l : map.ownLayers()->list()) out.push_back(l->name());
  return out;
}

// Builds a LayerInfo recipe through the object factory and hands it the parameters in the order
// given. A repeated name therefore reaches addParameter twice, and any error addParameter raises
// comes out of this helper, before the recipe ever reaches Layers.Add.
std::shared_ptr<px::LayerInfo> layerInfo(int32_t type,
                                         std::vector<std::pair<const char*, Variant>> params) {
  auto info =
      std::dynamic_pointer_cast<px::LayerInfo>(platform::createObject(px::kLayerInfoProgId));
  info->setType(type);
  for (const auto& [name, value] : params) info->addParameter(name, value);
  return info;
}

class LayersTest : public MapxTest {};

// Positions count from 1 at the top. Traced: States at 1 gives [States]; Roads at 1 pushes it down
// to [Roads, States]; Cities at 99 lands last as [Roads, States, Cities]; the Highways recipe at 2
// slides in under Roads, giving the order checked below.
TEST_F(LayersTest, AddPlacesLayersByPositionWithOneOnTop) {
  auto map = std::make_shared<MapObject>();
  const auto layers = map->layers();
  layers->add(sampleTable("States.tab").string(), 1);
  layers->add(sampleTable("Roads.tab").string(), 1);    // on top
  layers->add(sampleTable("Cities.tab").string(), 99);  // past the end: at the bottom
  layers->add(
      layerInfo(px::kLayerInfoTypeTable, {{"FileSpec", Variant(sampleTable("Roads.tab").string())},
                                          {"Name", Variant("Highways")}}),
      2);
  EXPECT_EQ(names(*map), (std::vector<std::string>{"Roads", "Highways", "States", "Cities"}));
  // The recipe named its layer Highways but opened the Roads table, so the two layers report the
  // same file spec.
  EXPECT_EQ(layers->item(2)->fileSpec(), layers->item(1)->fileSpec());
  // Four is the feature count of the Roads sample table, which the Highways layer opened.
  EXPECT_EQ(layers->item(2)->allFeatures()->count(), 4);
  // A name matches without regard to case; the first match from the top wins.
  EXPECT_EQ(layers->item("HIGHWAYS"), layers->item(2));
  // Position 0 lies below the first valid position and raises, where 99 above was accepted and
  // placed at the bottom.
  EXPECT_EQ(errorOf([&] { layers->add(sampleTable("States.tab").string(), 0); }),
            px::kErrorInvalidArgument);
}

TEST_F(LayersTest, MoveAndRemoveRenumberAtOnce) {
  const auto map = sampleMap({"Cities", "Roads", "States"});
  // With Cities, Roads and States already there, an empty file spec makes a temporary layer, and
  // position 4 appends Notes at the bottom.
  map->layers()->createLayer("Notes", {}, 4);
  // A move takes the layer out and reinserts it at the target, so the others close up at once:
  // Cities from 1 to 3 gives [Roads, States, Cities, Notes].
  map->layers()->move(1, 3);
  EXPECT_EQ(names(*map), (std::vector<std::string>{"Roads", "States", "Cities", "Notes"}));
  map->layers()->move(4, 1);
  EXPECT_EQ(names(*map), (std::vector<std::string>{"Notes", "Roads", "States", "Cities"}));
  // Moving a layer onto its own position leaves the order unchanged, so remove(2) below still
  // takes Roads.
  map->layers()->move(2, 2);
  map->layers()->remove(2);
  EXPECT_EQ(names(*map), (std::vector<std::string>{"Notes", "States", "Cities"}));
  // Removal by name ignores case.
  map->layers()->remove("cities");
  EXPECT_EQ(names(*map), (std::vector<std::string>{"Notes", "States"}));
}

TEST_F(LayersTest, RemoveByNameTakesTheUpperOfTwoNamesakes) {
  // Two layers named States sit at positions 1 and 3; the lower one is held so the test can show
  // it survived and moved up to position 2.
  const auto map = sampleMap({"States", "Roads", "States"});
  const auto lower = map->layers()->item(3);
  map->layers()->remove("States");
  EXPECT_EQ(names(*map), (std::vector<std::string>{"Roads", "States"}));
  EXPECT_EQ(map->layers()->item(2), lower);
}

TEST_F(LayersTest, TheSameCallsOnTwoMapsGiveTheSameList) {
  const auto view = sampleMap({"Cities", "Roads", "States"}, "View");
  const auto host = sampleMap({"Cities", "Roads", "States"}, "Host");
  // Traced on [Cities, Roads, States]: removing Roads gives [Cities, States], adding it at 3 gives
  // [Cities, States, Roads], Move(1, 3) gives [States, Roads, Cities] and Move(2, 1) gives [Roads,
  // States, Cities].
  const auto replay = [](MapObject& m) {
    m.layers()->remove("Roads");
    m.layers()->add(sampleTable("Roads.tab").string(), 3);
    m.layers()->move(1, 3);
    m.layers()->move(2, 1);
  };
  replay(*view);
  replay(*host);
  EXPECT_EQ(names(*view), names(*host));
  EXPECT_EQ(names(*view), (std::vector<std::string>{"Roads", "States", "Cities"}));
  // No object is shared between the maps.
  EXPECT_NE(view->layers()->item(1)->style(), host->layers()->item(1)->style());
  // The transcript is filtered to entries under the Host map's name, so the View map's identical
  // calls do not appear. sampleMap's own adds come first, each at count + 1; Remove records the
  // name it was given.
  EXPECT_EQ(transcript().textsUnder("Host.Layers"),
            (std::vector<std::string>{
                "Host.Layers.Add(\"" + sampleTable("Cities.tab").string() + "\", 1)",
                "Host.Layers.Add(\"" + sampleTable("Roads.tab").string() + "\", 2)",
                "Host.Layers.Add(\"" + sampleTable("States.tab").string() + "\", 3)",
                "Host.Layers.Remove(\"Roads\")",
                "Host.Layers.Add(\"" + sampleTable("Roads.tab").string() + "\", 3)",
                "Host.Layers.Move(1, 3)", "Host.Layers.Move(2, 1)"}));
}

TEST_F(LayersTest, CreateLayerMakesEmptyNormalLayers) {
  const auto map = sampleMap({"States"});
  // An empty file spec gives a layer whose table would sit in the temporary directory under a
  // tilde-prefixed name, but no file is written there.
  const auto temp = map->layers()->createLayer("Sketch", {}, 1);
  EXPECT_EQ(temp->type(), px::kLayerTypeNormal);
  EXPECT_EQ(temp->fileSpec(), (fs::temp_directory_path() / "~Sketch.tab").string());
  EXPECT_FALSE(fs::exists(temp->fileSpec()));
  EXPECT_EQ(temp->allFeatures()->count(), 0);
  EXPECT_EQ(temp->coordSys()->type(), px::kCoordSysLongLat);

  const fs::path file = fs::temp_directory_path() / "mapx_created" / "Drawn.tab";
  fs::create_directories(file.parent_path());
  // With a file spec the table file is written at once. Position 5 lies past the end of two
  // layers, so Drawn goes to the bottom.
  const auto created = map->layers()->createLayer("Drawn", file.string(), 5);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(created->fileSpec(), file.string());
  EXPECT_EQ(names(*map), (std::vector<std::string>{"Sketch", "States", "Drawn"}));
  // The file is a table: it opens again as an empty layer.
  EXPECT_EQ(map->layers()->add(file.string(), 1)->allFeatures()->count(), 0);
  // Deletes the directory so a later run does not start with the created table already there.
  fs::remove_all(file.parent_path());
}

TEST_F(LayersTest, UserDrawLayersHaveNoTable) {
  const auto map = sampleMap({"States"});
  // addUserDrawLayer is reached through ownLayers(), the typed list, rather than through layers().
  const auto drawn = map->ownLayers()->addUserDrawLayer("Overlay", 1);
  EXPECT_EQ(drawn->type(), px::kLayerTypeUserDraw);
  EXPECT_EQ(drawn->fileSpec(), "");
  EXPECT_EQ(drawn->allFeatures()->count(), 0);
  EXPECT_EQ(drawn->predominantFeatureType(), px::kFeatureTypeNull);
  EXPECT_EQ(names(*map), (std::vector<std::string>{"Overlay", "States"}));
}

TEST_F(LayersTest, TemporaryLayerInfoDeepCopiesTheFeatures) {
  const auto map = sampleMap({"Cities"});
  const auto cities = map->layers()->item(1);
  // The Features parameter carries the Cities feature collection as an object reference.
  const auto info = layerInfo(px::kLayerInfoTypeTemporary,
                              {{"Name", Variant("Copy")},
                               {"Features", Variant(platform::ObjectRef(cities->allFeatures()))}});
  // The copy is taken when the parameter is added.
  cities->allFeatures()->item(1)->style()->setSymbolCharacter(40);
  const auto copy = map->layers()->add(info, 1);
  EXPECT_EQ(copy->type(), px::kLayerTypeNormal);
  EXPECT_EQ(copy->fileSpec(), temporaryFileSpec("Copy"));
  ASSERT_EQ(copy->allFeatures()->count(), 5);
  // The copy still answers 35, the symbol character the source had before it was set to 40 above.
  EXPECT_EQ(copy->allFeatures()->item(1)->style()->symbolCharacter(), 35);
  EXPECT_EQ(copy->allFeatures()->item(1)->type(), px::kFeatureTypeSymbol);
  // A dataset on the copy shows that the columns came along as well as the rows: four fields and
  // five rows.
  const auto dataset = map->datasets()->add(px::kDatasetTypeLayer, copy, {});
  EXPECT_EQ(dataset->fields()->count(), 4);
  EXPECT_EQ(dataset->rowCount(), 5);
  // Edits of the copy leave the source alone.
  copy->allFeatures()->item(2)->style()->setSymbolVectorColor(0x00FF00);
  EXPECT_EQ(cities->allFeatures()->item(2)->style()->symbolVectorColor(), 0xFF0000);
  // Without features: an empty layer.
  EXPECT_EQ(
      map->layers()->add(layerInfo(6, {{"Name", Variant("Empty")}}), 1)->allFeatures()->count(), 0);
}

TEST_F(LayersTest, LayerInfoRecipesAreCheckedAgainstTheirType) {
  auto map = std::make_shared<MapObject>();
  const std::string states = sampleTable("States.tab").string();
  struct Case {
    int32_t type;
    std::vector<std::pair<const char*, Variant>> params;
    int32_t error;
  };
  // Each case pairs a recipe with the number Layers.Add must raise: types 1 and 5 are refused
  // outright; a Table recipe with only a Name and a Raster recipe with no parameters lack a
  // parameter; a Temporary recipe with only a FileSpec lacks one too; and a Raster recipe pointed
  // at a .tab file cannot open it.
  const Case cases[] = {
      {1, {{"FileSpec", Variant(states)}}, px::kErrorInvalidLayerInfoType},
      {5, {{"Name", Variant("x")}}, px::kErrorInvalidLayerInfoType},
      {px::kLayerInfoTypeTable, {{"Name", Variant("x")}}, px::kErrorMissingLayerInfoParameter},
      {px::kLayerInfoTypeRaster, {}, px::kErrorMissingLayerInfoParameter},
      {px::kLayerInfoTypeTemporary,
       {{"FileSpec", Variant(states)}},
       px::kErrorMissingLayerInfoParameter},
      {px::kLayerInfoTypeRaster, {{"FileSpec", Variant(states)}}, px::kErrorCannotOpenTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(errorOf([&] { map->layers()->add(layerInfo(c.type, c.params), 1); }), c.error);
  }
  // None of the refused recipes left a layer behind.
  EXPECT_EQ(map->layers()->count(), 0);
  const auto info = layerInfo(0, {});
  // addParameter checks names and values itself: it refuses a Visible parameter, and refuses
  // Features given as text, where an object reference was taken in the test above.
  EXPECT_EQ(errorOf([&] { info->addParameter("Visible", Variant(true)); }),
            px::kErrorInvalidArgument);
  EXPECT_EQ(errorOf([&] { info->addParameter("Features", Variant("States")); }),
            px::kErrorInvalidArgument);
  // A repeated parameter replaces its value.
  const auto twice = layerInfo(
      px::kLayerInfoTypeTable,
      {{"FileSpec", Variant(sampleTable("Roads.tab").string())}, {"FileSpec", Variant(states)}});
  // The later FileSpec replaced the Roads path, so the layer opens States and takes its name from
  // that file.
  EXPECT_EQ(map->layers()->add(twice, 1)->name(), "States");
  // A Thematic recipe gives a thematic layer rather than a normal one.
  EXPECT_EQ(map->layers()
                ->add(layerInfo(px::kLayerInfoTypeThematic, {{"FileSpec", Variant(states)}}), 1)
                ->type(),
            px::kLayerTypeThematic);
}

TEST_F(LayersTest, BadIndexesAndNamesRaiseTheirNumbers) {
  const auto map = sampleMap({"Cities", "Roads"});
  // Held as a late-bound reference, so each case goes through the by-name members rather than the
  // typed methods.
  const platform::ObjectRef layers = map->layers();
  struct Case {
    const char* what;
    std::function<void()> call;
    int32_t error;
  };
  // An empty member name acts as Item, so position 3, past the two layers, raises the index error.
  // Move(1, 3) raises where Add places a position past the end at the bottom; Add refuses a
  // negative position and a number given in place of a path; a map dataset looked up by name when
  // there are none raises the index error, not LayerNotFound.
  const Case cases[] = {
      {"Item(0)", [&] { get(layers, "Item", {Variant(0)}); }, px::kErrorInvalidIndex},
      {"Item(3)", [&] { get(layers, "", {Variant(3)}); }, px::kErrorInvalidIndex},
      {"Item(name)", [&] { get(layers, "Item", {Variant("Rivers")}); }, px::kErrorLayerNotFound},
      {"Remove(5)", [&] { call(layers, "Remove", {Variant(5)}); }, px::kErrorInvalidIndex},
      {"Remove(name)", [&] { call(layers, "Remove", {Variant("Rivers")}); },
       px::kErrorLayerNotFound},
      {"Move(0, 1)",
       [&] {
         call(layers, "Move", {Variant(0), Variant(1)});
       },
       px::kErrorInvalidIndex},
      {"Move(1, 3)",
       [&] {
         call(layers, "Move", {Variant(1), Variant(3)});
       },
       px::kErrorInvalidIndex},
      {"Add(missing)", [&] { call(layers, "Add", {Variant("/nowhere/x.tab")}); },
       px::kErrorCannotOpenTable},
      {"Add(-1)",
       [&] {
         call(layers, "Add", {Variant(sampleTable("States.tab").string()), Variant(-1)});
       },
       px::kErrorInvalidArgument},
      {"Add(5)", [&] { call(layers, "Add", {Variant(5)}); }, px::kErrorInvalidArgument},
      {"Features(9)", [&] { map->layers()->item(1)->allFeatures()->item(9); },
       px::kErrorInvalidIndex},
      {"Datasets(1)", [&] { map->layers()->item(1)->datasets()->item(1); }, px::kErrorInvalidIndex},
      {"Map.Datasets(1)", [&] { map->datasets()->item(1); }, px::kErrorInvalidIndex},
      {"Map.Datasets(name)", [&] { map->datasets()->item("Cities"); }, px::kErrorInvalidIndex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.call), c.error);
  }
  // None of the failing calls changed the list.
  EXPECT_EQ(names(*map), (std::vector<std::string>{"Cities", "Roads"}));
}

TEST_F(LayersTest, ForcedFailureHitsOnlyTheNamedCallAndArgument) {
  const auto host = sampleMap({"Cities"}, "Host");
  // The forced failure names a member and a piece of argument text; the call below passes a full
  // path ending in Roads.tab and is still hit.
  host->forceFailure("Layers.Add", "Roads.tab", platform::Error(1003, "cannot open table file"));
  const platform::ObjectRef layers = host->layers();
  EXPECT_EQ(errorOf([&] {
              call(layers, "Add", {Variant(sampleTable("Roads.tab").string()), Variant(2)});
            }),
            px::kErrorCannotOpenTable);
  // The same member with a different path is not affected by the forced failure.
  call(layers, "Add", {Variant(sampleTable("States.tab").string()), Variant(2)});
  EXPECT_EQ(names(*host), (std::vector<std::string>{"Cities", "States"}));
  // After clearing, the Roads add that failed before goes through, and the map holds three layers.
  host->clearForcedFailures();
  call(layers, "Add", {Variant(sampleTable("Roads.tab").string()), Variant(2)});
  EXPECT_EQ(host->layers()->count(), 3);
}

TEST_F(LayersTest, DatasetsAreNamedUniquelyAndBoundToTheirLayer) {
  const auto map = sampleMap({"Cities", "Roads"});
  const auto cities = map->layers()->item(1);
  // Two datasets on the same layer: the first takes the layer's name, and the second is numbered
  // "Cities 2" to stay unique. An explicit name is used as given.
  const auto first = map->datasets()->add(px::kDatasetTypeLayer, cities, {});
  const auto second = map->datasets()->add(px::kDatasetTypeLayer, cities, {});
  const auto named = map->datasets()->add(px::kDatasetTypeLayer, map->layers()->item(2), "Mine");
  EXPECT_EQ(first->name(), "Cities");
  EXPECT_EQ(second->name(), "Cities 2");
  EXPECT_EQ(named->name(), "Mine");
  EXPECT_EQ(first->layer(), cities);
  // Each dataset is also listed on its layer, in the order it was added.
  EXPECT_EQ(cities->datasets()->count(), 2);
  EXPECT_EQ(cities->datasets()->item(2), second);
  // Lookup by name ignores case.
  EXPECT_EQ(map->datasets()->item("cities 2"), second);

  const auto other = sampleMap({"Cities"});
  // Dataset type 3 is refused. A layer of another map is not found in this one, even though it has
  // the same name.
  EXPECT_EQ(errorOf([&] { map->datasets()->add(3, cities, {}); }), px::kErrorInvalidDatasetType);
  EXPECT_EQ(errorOf([&] { map->datasets()->add(6, other->layers()->item(1), {}); }),
            px::kErrorLayerNotFound);

  // Only the dataset named exactly Cities goes, which leaves "Cities 2" on the layer.
  map->datasets()->remove("Cities");
  EXPECT_EQ(cities->datasets()->count(), 1);
  // Removing all the layers takes their datasets with them.
  map->layers()->removeAll();
  EXPECT_EQ(map->datasets()->count(), 0);
}

TEST_F(LayersTest, LabelDatasetAndFieldMustBelongTogether) {
  const auto map = sampleMap({"Cities", "Roads"});
  const auto cities = map->layers()->item(1);
  const auto roads = map->layers()->item(2);
  const auto labels = cities->labelProperties();
  // The program's "label field" edit on a layer with no bound dataset.
  EXPECT_EQ(errorOf([&] { labels->setDataset(cities->datasets()->item(1)); }),
            px::kErrorInvalidIndex);

  const auto own = map->datasets()->add(6, cities, {});
  const auto again = map->datasets()->add(6, cities, {});
  const auto foreign = map->datasets()->add(6, roads, {});
  // A dataset of the Roads layer cannot feed the Cities labels.
  EXPECT_EQ(errorOf([&] { labels->setDataset(foreign); }), px::kErrorDatasetNotBound);
  // With no dataset set on the labels, a field is refused even when it comes from a dataset of
  // this layer.
  EXPECT_EQ(errorOf([&] { labels->setDataField(own->fields()->item("Name")); }),
            px::kErrorFieldNotFound);
  labels->setDataset(cities->datasets()->item(1));
  labels->setDataField(labels->dataset()->fields()->item("State"));
  EXPECT_EQ(labels->dataField()->name(), "State");
  // The field must belong to the labels' current dataset, so one taken from the Roads dataset is
  // refused.
  EXPECT_EQ(errorOf([&] { labels->setDataField(foreign->fields()->item("Name")); }),
            px::kErrorFieldNotFound);
  // Another dataset of the layer keeps the field by name; one without it would clear it.
  labels->setDataset(again);
  ASSERT_NE(labels->dataField(), nullptr);
  EXPECT_EQ(labels->dataField(), again->fields()->item("State"));
  // Clearing the dataset clears the field as well.
  labels->setDataset(nullptr);
  EXPECT_EQ(labels->dataField(), nullptr);
  // A removed dataset is no longer bound.
  map->datasets()->remove(1);
  EXPECT_EQ(errorOf([&] { labels->setDataset(own); }), px::kErrorDatasetNotBound);
  // Late bound, Nothing clears.
  const platform::ObjectRef late = labels;
  // Late-bound member names match without regard to case, and the field asked for as "population"
  // resolves to Population.
  late->let("Dataset", Variant(platform::ObjectRef(again)));
  late->let("Datafield", get(object(again, "Fields"), "Item", {Variant("population")}));
  EXPECT_EQ(labels->dataField()->name(), "Population");
  late->let("DataField", Variant(platform::ObjectRef()));
  EXPECT_EQ(labels->dataField(), nullptr);
}

TEST_F(LayersTest, RemovingALayerDetachesItsParts) {
  const auto map = sampleMap({"Cities", "Roads"}, "View");
  const auto layer = map->layers()->item(2);
  const auto dataset = map->datasets()->add(6, layer, {});
  layer->labelProperties()->setDataset(dataset);
  // Removing the layer also drops the dataset bound to its labels, from the map and from the
  // layer.
  map->layers()->remove(2);
  EXPECT_EQ(map->datasets()->count(), 0);
  EXPECT_EQ(layer->datasets()->count(), 0);
  // Cleared so the check below sees only the style change.
  transcript().clear();
  layer->style()->setLineColor(1);  // still usable, no longer part of the map
  // The entry now starts with the layer's own name instead of the map's path.
  EXPECT_EQ(transcript().texts(),
            (std::vector<std::string>{"Layer(\"Roads\").Style.LineColor = 1"}));
}

}  // namespace
}  // namespace standins::mapx
