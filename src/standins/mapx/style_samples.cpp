// The sample exports of a style: a picture of the region, line, symbol or text members, to a
// BMP file, the clipboard service, or the style's LastSample ("MEMORY").
#include "platform/automation/error.h"
#include "platform/os/clipboard.h"
#include "platform/text.h"
#include "standins/mapx/painter.h"
#include "standins/mapx/style.h"

namespace standins::mapx {

using platform::Variant;
namespace px = platform::mapx;

namespace {

// The name under which the call is recorded and the picture labelled; the return after the switch
// covers a kind value outside the four listed.
std::string_view exportName(px::SampleKind kind) {
  switch (kind) {
    case px::SampleKind::Region:
      return "ExportRegionSample";
    case px::SampleKind::Line:
      return "ExportLineSample";
    case px::SampleKind::Symbol:
      return "ExportSymbolSample";
    case px::SampleKind::Text:
      return "ExportTextSample";
  }
  return "ExportSample";
}

}  // namespace

void StyleObject::exportTo(px::SampleKind kind, std::string_view destination, int32_t format,
                           int32_t width, int32_t height, std::string_view text, Color backColor) {
  // Every export records destination, format, width and height; only the text sample adds its text
  // and back colour, so the recorded arguments match the public method that was called.
  std::vector<Variant> args{Variant(destination), Variant(format), Variant(width), Variant(height)};
  if (kind == px::SampleKind::Text) {
    args.emplace_back(text);
    args.emplace_back(backColor);
  }
  // The call is recorded before the checks, so a rejected export is recorded as well.
  recordCall(*this, exportName(kind), args, Effect::Reads);
  // Only the bitmap format is accepted, and a destination that is blank after trimming fails with
  // the same error as a wrong format.
  if (format != px::kExportFormatBitmap || platform::trim(destination).empty())
    fail(px::kErrorInvalidExport);
  // Sizes below 1 are raised to 1, so a 0 by -5 request draws a 1 by 1 picture instead of failing.
  const platform::Picture picture = toPicture(
      drawSample(kind, values(), std::max(1, width), std::max(1, height), text, backColor),
      std::string(exportName(kind)));
  // The clipboard and memory keywords are matched without regard to case; any other destination is
  // taken as a file path.
  if (platform::iequals(destination, px::kExportToClipboard)) {
    platform::os::clipboard().SetData(picture);
  } else if (platform::iequals(destination, px::kExportToMemory)) {
    lastSample_ = picture;
  } else {
    try {
      platform::savePictureBmp(picture, std::string(destination));
    } catch (const platform::Error&) {
      fail(px::kErrorInvalidExport);
    }
  }
}

void StyleObject::exportRegionSample(std::string_view destination, int32_t format, int32_t width,
                                     int32_t height) {
  exportTo(px::SampleKind::Region, destination, format, width, height, {}, px::kWhite);
}

void StyleObject::exportLineSample(std::string_view destination, int32_t format, int32_t width,
                                   int32_t height) {
  exportTo(px::SampleKind::Line, destination, format, width, height, {}, px::kWhite);
}

void StyleObject::exportSymbolSample(std::string_view destination, int32_t format, int32_t width,
                                     int32_t height) {
  exportTo(px::SampleKind::Symbol, destination, format, width, height, {}, px::kWhite);
}

void StyleObject::exportTextSample(std::string_view destination, int32_t format, int32_t width,
                                   int32_t height, std::string_view text, Color backColor) {
  exportTo(px::SampleKind::Text, destination, format, width, height, text, backColor);
}

platform::Picture StyleObject::exportSample(px::SampleKind kind, int32_t width, int32_t height,
                                            std::string_view text, Color backColor) {
  // Goes through the memory destination, so it also replaces LastSample, and returns that stored
  // picture.
  exportTo(kind, px::kExportToMemory, px::kExportFormatBitmap, width, height, text, backColor);
  return lastSample_;
}

}  // namespace standins::mapx
