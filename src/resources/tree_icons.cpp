// The tree's node icons, 16 x 16 pixels, by the keys the tree's nodes name: the MapInfo window
// types, tables and their states, and the catalogue books of the tree's lower branches.
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>

#include "platform/automation/error.h"
#include "platform/controls/imagelist.h"
#include "resources/picture_table.h"
#include "resources/pictures.h"

namespace tessaly {
namespace {

constexpr int32_t kSize = 16;

// A small table: a white grid with a navy header row, filling the rectangle.
void table(PixelCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h) {
  c.fillRect(x, y, w, h, ink::kWhite);
  c.fillRect(x, y, w, 3, ink::kNavy);
  for (int32_t row = y + 5; row < y + h - 1; row += 2)
    c.line(x + 1, row, x + w - 2, row, ink::kSilver);
  const int32_t split = x + w / 3;
  c.line(split, y + 3, split, y + h - 1, ink::kSilver);
  c.rect(x, y, w, h, ink::kDark);
}

// A gear: teeth round a disc, a hole in its middle.
void gear(PixelCanvas& c, Point centre, double r, Argb fill) {
  for (int i = 0; i < 8; ++i) {
    const double angle = i * std::numbers::pi / 4;
    c.stroke({centre.x + std::cos(angle) * r * 0.5, centre.y + std::sin(angle) * r * 0.5},
             {centre.x + std::cos(angle) * r, centre.y + std::sin(angle) * r}, r * 0.42, fill);
  }
  c.fillCircle(centre, r * 0.72, fill);
  c.fillCircle(centre, r * 0.28, ink::kWhite);
}

// A catalogue book standing at the left: a blue cover with a dark spine and a page edge. The
// book's content is drawn over its lower right.
void book(PixelCanvas& c) {
  c.fillRect(1, 0, 11, 14, ink::kBlue);
  c.fillRect(1, 0, 2, 14, ink::kNavy);
  c.line(3, 14, 12, 14, ink::kSilver);
  c.line(12, 1, 12, 14, ink::kSilver);
  c.rect(1, 0, 11, 14, ink::kNavy);
  c.line(5, 2, 9, 2, ink::kSky);
}

// A workspace file: a page with a folded corner holding two small windows.
void workspaceFile(PixelCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t fold = w / 3;
  const std::vector<Point> page = {{x + 0.0, y + 0.0},
                                   {x + w - fold + 0.0, y + 0.0},
                                   {x + w + 0.0, y + fold + 0.0},
                                   {x + w + 0.0, y + h + 0.0},
                                   {x + 0.0, y + h + 0.0}};
  c.fillPolygon(page, ink::kWhite);
  c.polygon({{x + 0.0, y + 0.0},
             {x + w - fold - 1.0, y + 0.0},
             {x + w - 1.0, y + fold + 0.0},
             {x + w - 1.0, y + h - 1.0},
             {x + 0.0, y + h - 1.0}},
            ink::kDark);
  c.line(x + w - fold - 1, y, x + w - fold - 1, y + fold, ink::kDark);
  c.line(x + w - fold - 1, y + fold, x + w - 1, y + fold, ink::kDark);
  // Two windows, a map and a browser.
  const int32_t inner = w - 4;
  c.fillRect(x + 2, y + fold + 1, inner / 2 + 1, h - fold - 3, ink::kGreen);
  c.rect(x + 2, y + fold + 1, inner / 2 + 1, h - fold - 3, ink::kNavy);
  c.fillRect(x + 2 + inner / 2, y + 2, inner / 2, fold + 1, ink::kSky);
  c.rect(x + 2 + inner / 2, y + 2, inner / 2, fold + 1, ink::kNavy);
}

// The mark of a table the host cannot open: a red cross over its lower right.
// A white edge keeps it apart from what lies under it.
void notAvailable(PixelCanvas& c) {
  for (const auto& [width, colour] : {std::pair{3.6, ink::kWhite}, std::pair{2.0, ink::kRed}}) {
    c.stroke({9.5, 9.5}, {14.0, 14.0}, width, colour);
    c.stroke({14.0, 9.5}, {9.5, 14.0}, width, colour);
  }
}

// A luggage tag hanging at the lower right: the table's metadata.
void tag(PixelCanvas& c) {
  const std::vector<Point> shape = {
      {8.5, 11.5}, {11.5, 8.5}, {15.5, 8.5}, {15.5, 14.5}, {11.5, 14.5}};
  c.fillPolygon(shape, ink::kYellow);
  c.polygon(shape, ink::kBrown);
  c.set(11, 11, ink::kBrown);
}

PixelCanvas mapperIcon() {
  PixelCanvas c(kSize, kSize);
  // Three panels folded like a paper map, the middle one in shadow.
  const double top[] = {2.5, 0.5, 2.5, 0.5};
  const double bottom[] = {15.5, 13.5, 15.5, 13.5};
  const double xs[] = {0.5, 5.5, 10.5, 15.5};
  const Argb fills[] = {ink::kGreen, ink::kDarkGreen, ink::kGreen};
  for (int i = 0; i < 3; ++i) {
    const std::vector<Point> panel = {
        {xs[i], top[i]}, {xs[i + 1], top[i + 1]}, {xs[i + 1], bottom[i + 1]}, {xs[i], bottom[i]}};
    c.fillPolygon(panel, fills[i]);
  }
  // Water and a road across the folds.
  c.fillCircle({3.5, 11.0}, 2.2, ink::kSky);
  c.stroke({1.5, 6.5}, {7.5, 8.0}, 1.0, ink::kYellow);
  c.stroke({7.5, 8.0}, {14.5, 4.5}, 1.0, ink::kYellow);
  for (int i = 0; i < 3; ++i)
    c.polygon(
        {{xs[i], top[i]}, {xs[i + 1], top[i + 1]}, {xs[i + 1], bottom[i + 1]}, {xs[i], bottom[i]}},
        ink::kDarkGreen);
  c.line(5, 1, 5, 13, ink::kBlack);
  c.line(10, 3, 10, 15, ink::kBlack);
  return c;
}

PixelCanvas browser() {
  PixelCanvas c(kSize, kSize);
  c.fillRect(0, 1, 16, 14, ink::kWhite);
  c.fillRect(0, 1, 16, 3, ink::kSilver);
  c.fillRect(0, 1, 3, 14, ink::kSilver);
  for (int32_t y = 4; y < 15; y += 3) c.line(0, y, 15, y, ink::kGrey);
  for (int32_t x = 3; x < 16; x += 6) c.line(x, 1, x, 14, ink::kGrey);
  c.rect(0, 1, 16, 14, ink::kDark);
  return c;
}

PixelCanvas layout() {
  PixelCanvas c(kSize, kSize);
  c.fillRect(2, 0, 12, 16, ink::kWhite);
  c.rect(2, 0, 12, 16, ink::kDark);
  // A map frame, a text frame beside it and a legend frame below.
  c.fillRect(4, 2, 6, 6, ink::kGreen);
  c.rect(4, 2, 6, 6, ink::kNavy);
  c.line(11, 3, 12, 3, ink::kGrey);
  c.line(11, 5, 12, 5, ink::kGrey);
  c.fillRect(4, 10, 8, 4, ink::kSky);
  c.rect(4, 10, 8, 4, ink::kNavy);
  return c;
}

PixelCanvas graph() {
  PixelCanvas c(kSize, kSize);
  c.fillRect(3, 8, 3, 7, ink::kRed);
  c.fillRect(7, 3, 3, 12, ink::kBlue);
  c.fillRect(11, 6, 3, 9, ink::kGreen);
  c.line(1, 0, 1, 15, ink::kBlack);
  c.line(1, 15, 15, 15, ink::kBlack);
  return c;
}

PixelCanvas legend() {
  PixelCanvas c(kSize, kSize);
  c.fillRect(0, 0, 16, 16, ink::kWhite);
  c.rect(0, 0, 16, 16, ink::kDark);
  const Argb swatches[] = {ink::kRed, ink::kGreen, ink::kBlue};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t y = 2 + i * 4;
    c.fillRect(2, y, 4, 3, swatches[i]);
    c.rect(2, y, 4, 3, ink::kBlack);
    c.line(8, y + 1, 13, y + 1, ink::kGrey);
  }
  return c;
}

// A block standing on the ground plane: front face, right side and top, `height` pixels tall,
// its front bottom-left corner at (x, base).
void prism(PixelCanvas& c, double x, double base, double width, double height, Argb front,
           Argb side, Argb top) {
  constexpr double kDepth = 3.0;
  c.fillPolygon({{x, base}, {x + width, base}, {x + width, base - height}, {x, base - height}},
                front);
  c.fillPolygon({{x + width, base},
                 {x + width + kDepth, base - kDepth},
                 {x + width + kDepth, base - height - kDepth},
                 {x + width, base - height}},
                side);
  c.fillPolygon({{x, base - height},
                 {x + width, base - height},
                 {x + width + kDepth, base - height - kDepth},
                 {x + kDepth, base - height - kDepth}},
                top);
}

PixelCanvas prismMap() {
  PixelCanvas c(kSize, kSize);
  prism(c, 0.0, 16.0, 4.0, 6.0, ink::kRed, ink::kDarkRed, ink::kOrange);
  prism(c, 4.0, 16.0, 4.0, 11.0, ink::kBlue, ink::kNavy, ink::kSky);
  prism(c, 8.0, 16.0, 4.0, 8.0, ink::kGreen, ink::kDarkGreen, ink::kPaleYellow);
  return c;
}

PixelCanvas layer() {
  PixelCanvas c(kSize, kSize);
  // Sheets seen at a slant, the top one in colour.
  for (int32_t i = 2; i >= 0; --i) {
    const double y = 2.0 + i * 3.0;
    const std::vector<Point> sheet = {{4.5, y}, {15.5, y}, {11.5, y + 6.0}, {0.5, y + 6.0}};
    c.fillPolygon(sheet, i == 0 ? ink::kYellow : ink::kSilver);
    c.polygon(sheet, i == 0 ? ink::kBrown : ink::kGrey);
  }
  return c;
}

PixelCanvas frameIcon() {
  PixelCanvas c(kSize, kSize);
  c.line(1, 2, 14, 2, ink::kBlack, 2);
  c.line(1, 13, 14, 13, ink::kBlack, 2);
  c.line(1, 2, 1, 13, ink::kBlack, 2);
  c.line(14, 2, 14, 13, ink::kBlack, 2);
  return c;
}

PixelCanvas appActive() {
  PixelCanvas c(kSize, kSize);
  gear(c, {7.5, 7.5}, 7.2, ink::kGrey);
  c.circle({7.5, 7.5}, 2.3, ink::kDark);
  return c;
}

PixelCanvas tables() {
  PixelCanvas c(kSize, kSize);
  table(c, 5, 0, 11, 9);
  table(c, 2, 3, 11, 9);
  table(c, 0, 6, 11, 10);
  return c;
}

PixelCanvas plainTable() {
  PixelCanvas c(kSize, kSize);
  table(c, 0, 1, 16, 14);
  return c;
}

PixelCanvas tableOpen() {
  PixelCanvas c = plainTable();
  c.fillCircle({12.0, 12.0}, 3.6, ink::kDarkGreen);
  c.fillCircle({12.0, 12.0}, 2.8, ink::kGreen);
  return c;
}

PixelCanvas tableMeta(bool available) {
  PixelCanvas c(kSize, kSize);
  table(c, 0, 1, 14, 12);
  tag(c);
  if (!available) notAvailable(c);
  return c;
}

PixelCanvas tableNotAvailable() {
  PixelCanvas c = plainTable();
  notAvailable(c);
  return c;
}

PixelCanvas catalog() {
  PixelCanvas c(kSize, kSize);
  book(c);
  table(c, 7, 7, 9, 9);
  return c;
}

PixelCanvas workspace() {
  PixelCanvas c(kSize, kSize);
  book(c);
  workspaceFile(c, 7, 5, 9, 11);
  return c;
}

PixelCanvas oneWorkspace() {
  PixelCanvas c(kSize, kSize);
  workspaceFile(c, 2, 0, 12, 16);
  return c;
}

PixelCanvas appCatalog() {
  PixelCanvas c(kSize, kSize);
  book(c);
  gear(c, {11.5, 11.5}, 4.4, ink::kGrey);
  return c;
}

PixelCanvas symbolCatalog() {
  PixelCanvas c(kSize, kSize);
  book(c);
  c.fillRect(7, 6, 9, 10, ink::kWhite);
  c.rect(7, 6, 9, 10, ink::kDark);
  motif::star(c, {11.5, 9.5}, 3.2, 1.4, ink::kYellow, ink::kBrown);
  c.fillCircle({10.0, 13.5}, 1.3, ink::kRed);
  c.fillPolygon({{12.5, 15.0}, {14.5, 15.0}, {13.5, 12.0}}, ink::kGreen);
  return c;
}

struct TreeIcon {
  const char* key;
  PixelCanvas (*draw)();
};

// In the order the image list holds them.
const TreeIcon kTreeIcons[] = {
    {"Mapper", mapperIcon},
    {"1workspace", oneWorkspace},
    {"Browser", browser},
    {"Graph", graph},
    {"Table", plainTable},
    {"TableOpen", tableOpen},
    {"Tables", tables},
    {"Workspace", workspace},
    {"Catalog", catalog},
    {"Appcat", appCatalog},
    {"Layout", layout},
    {"Appactive", appActive},
    {"Layer", layer},
    {"Legend", legend},
    {"Frame", frameIcon},
    {"TableMeta", [] { return tableMeta(true); }},
    {"PrismMap", prismMap},
    {"Table_notavail", tableNotAvailable},
    {"TableMeta_notavail", [] { return tableMeta(false); }},
    {"Symcat", symbolCatalog},
};

}  // namespace

platform::Picture treeIcon(std::string_view key) {
  // Drawn once each; the tree's keys are compared with regard to case.
  static const auto drawn = [] {
    std::map<std::string, platform::Picture, std::less<>> all;
    for (const TreeIcon& icon : kTreeIcons)
      all.emplace(icon.key, icon.draw().picture(std::string("tree:") + icon.key));
    return all;
  }();
  const auto it = drawn.find(key);
  if (it == drawn.end())
    throw platform::Error(platform::err::kFileNotFound, "no tree icon " + std::string(key));
  return it->second;
}

void fillTreeIcons(platform::controls::ImageList& list) {
  for (const TreeIcon& icon : kTreeIcons) list.listImages().add(icon.key, treeIcon(icon.key));
}

}  // namespace tessaly
