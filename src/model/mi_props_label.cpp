// MIPropsLabelProps' members: each label setting of the current layer as a LayerInfo label
// attribute, and its "Label" clause of "set map window ... Layer ...". The four members of the
// label visibility (Visible, LabelZoom and the two ends of the zoom range) share attribute 25.
#include "model/mi_props_label.h"

#include <string>

#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "model/mb_syntax.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using namespace props;
using platform::Variant;
using Args = std::span<const Variant>;

// The array index is the code that setPosition receives; for example, code 4 gives "Center Left"
// and code 8 gives "Below Right".
constexpr std::string_view kPositionWords[] = {"Center",      "Above Left",   "Center Above",
                                               "Above Right", "Center Left",  "Center Right",
                                               "Below Left",  "Center Below", "Below Right"};
// Line codes 0, 1 and 2 give None, Simple and Arrow.
constexpr std::string_view kLineWords[] = {"None", "Simple", "Arrow"};

template <size_t N>
std::string wordOf(const std::string_view (&words)[N], int32_t code) {
  // A code outside the array, negative or too large, gives an empty word, so the clause then ends
  // at its keyword: setLineType(3) sends layerStatement() + " Label Line ".
  if (code < 0 || static_cast<size_t>(code) >= N) return {};
  return std::string(words[code]);
}

std::string labelAnswer(int code) {
  // Reads use the map window gMapWin and `currentlayer()`, while every Let goes through
  // layerStatement().
  return eval(layerInfo(state.gMapWin, currentlayer(), code));
}

// A Get with the usual failure line "Error from get <member> prop ".
template <typename T, typename Read>
T labelGet(std::string_view member, Read read) {
  // The value is value-initialised, so a failed read returns 0, false or 0.0.
  T value{};
  leaveOnError("Error from get " + std::string(member) + " prop ", [&] { value = read(); });
  return value;
}

// A Let of one label clause; its failure shows `failurePrefix` and the error text.
void letLabelClause(const std::string& clause, std::string_view failurePrefix) {
  shown(failurePrefix, [&] { send(layerStatement() + clause); });
}

// MapInfo's last error message, when there is one, goes to the log.
void logLabelError() {
  const std::string message = mapInfo().LastErrorMessage();
  if (!message.empty()) writelog(message);
}

std::string zoomClause(double min, double max) {
  // The range is written with its lower end first; every zoom-range Let builds its clause here.
  return "Zoom( " + S(min) + "," + S(max) + ")";
}

}  // namespace

std::string MIPropsLabelProps::Style() const {
  return labelAnswer(kLayerInfoLabelFont);
}

void MIPropsLabelProps::letStyle(std::string_view clause) {
  shown(
      "Style: ",
      [&] {
        // A text that is not a style clause is refused before anything is sent.
        if (!isStyleClause(clause)) refuse("Not a style clause: " + std::string(clause));
        send(layerStatement() + " Label " + std::string(clause));
      },
      "\r" + std::string(clause));
}

std::string MIPropsLabelProps::Datafield() const {
  // With no window, or at layer 0 or below, the result is empty and no Eval is made.
  if (currentlayer() < 1 || state.gMapWin < 1) return {};
  std::string expression;
  // On failure, expression stays empty and that empty text is returned.
  const auto error = failureOf([&] { expression = labelAnswer(kLayerInfoLabelExpression); });
  // Raster, grid and thematic layers have no label expression: not worth a line.
  if (error &&
      (platform::App::isEarlierBuild() || platform::lower(error->substr(0, 8)) != "datatype"))
    writelog("Error from get Datafield prop " + *error);
  return expression;
}

void MIPropsLabelProps::letDatafield(std::string_view expression) {
  shown(
      "Label field: ",
      [&] {
        // A text that is not an expression is refused before anything is sent.
        if (!isExpression(expression)) refuse("Not an expression: " + std::string(expression));
        send(layerStatement() + " Label with " + std::string(expression));
      },
      " for layer " + S(int64_t{state.gCurLayer}));
}

bool MIPropsLabelProps::duplicate() const {
  bool on = false;
  // On failure, the current layer number and the error text are logged, and the result is false.
  if (const auto error = failureOf([&] { on = isTrue(labelAnswer(kLayerInfoLabelDuplicates)); })) {
    writelog("Error from get label Duplicate prop " + S(int64_t{currentlayer()}) + " " + *error);
    return false;
  }
  return on;
}

void MIPropsLabelProps::letDuplicate(Flag value) {
  letLabelClause(" Label Duplicates " + onOff(value), "Label Duplicate: ");
}

int32_t MIPropsLabelProps::labelMax() const {
  return labelGet<int32_t>("LabelMax", [] { return longOf(labelAnswer(kLayerInfoLabelMax)); });
}

void MIPropsLabelProps::setLabelMax(int32_t labelMax) {
  letLabelClause(" Label Max " + S(int64_t{labelMax}), "LabelMax: ");
}

bool MIPropsLabelProps::labelZoom() const {
  return labelGet<bool>(
      "LabelZoom", [] { return number(labelAnswer(kLayerInfoLabelVisibility)) == kLabelsZoomed; });
}

void MIPropsLabelProps::letLabelZoom(Flag value) {
  shown("LabelZoom: ", [&] {
    // The present visibility is read first, because turning the range off must keep the labels' on
    // or off state.
    const int16_t visibility = integerOf(labelAnswer(kLayerInfoLabelVisibility));
    std::string clause;
    // True sends the present range as a Zoom clause. False sends On or Off. An empty Flag, or
    // False with any other visibility code, leaves the clause empty, so only " Label Visibility "
    // is sent.
    if (value && *value) {
      // Both ends are read through the shared object, which reads the layer's current range.
      const double min = sharedLabelProps().labelZoomMin();
      clause = zoomClause(min, sharedLabelProps().labelZoomMax());
    } else if (value) {
      // Dropping the range keeps the labels' present on or off state.
      if (visibility == kLabelsZoomed || visibility == kLabelsOn) clause = "On";
      // Labels that were off stay off.
      if (visibility == kLabelsOff) clause = "Off";
    }
    send(layerStatement() + " Label Visibility " + clause);
    // MapInfo's last error message, if there is one, is logged even when the send raised no
    // failure.
    logLabelError();
  });
}

double MIPropsLabelProps::labelZoomMin() const {
  return labelGet<double>("LabelZoomMin", [] {
    const double min = number(labelAnswer(kLayerInfoLabelZoomMin));
    // The last error message is logged after the read, and the value is still returned.
    logLabelError();
    return min;
  });
}

// Either end of the range sends the whole range, which also makes the labels zoom-ranged:
// MapBasic sets a label range only through "Visibility Zoom (...)".
void MIPropsLabelProps::setLabelZoomMin(double width) {
  shown("LabelZoomMin: ", [&] {
    send(layerStatement() + " Label Visibility " +
         zoomClause(width, sharedLabelProps().labelZoomMax()));
    logLabelError();
  });
}

double MIPropsLabelProps::labelZoomMax() const {
  return labelGet<double>("LabelZoomMax", [] {
    const double max = number(labelAnswer(kLayerInfoLabelZoomMax));
    logLabelError();
    return max;
  });
}

void MIPropsLabelProps::setLabelZoomMax(double width) {
  shown("LabelZoomMax: ", [&] {
    send(layerStatement() + " Label Visibility " +
         zoomClause(sharedLabelProps().labelZoomMin(), width));
    logLabelError();
  });
}

int32_t MIPropsLabelProps::lineType() const {
  return labelGet<int32_t>("Linetype", [] { return longOf(labelAnswer(kLayerInfoLabelLine)); });
}

void MIPropsLabelProps::setLineType(int32_t lineType) {
  // For example, setLineType(2) sends " Label Line Arrow".
  letLabelClause(" Label Line " + wordOf(kLineWords, lineType), "Linetype:");
}

int32_t MIPropsLabelProps::offset() const {
  return labelGet<int32_t>("Offset", [] { return longOf(labelAnswer(kLayerInfoLabelOffset)); });
}

void MIPropsLabelProps::setOffset(int32_t points) {
  // The value is sent as a whole number with no range check.
  letLabelClause(" Label Offset " + S(int64_t{points}), "Offset: ");
}

bool MIPropsLabelProps::overlap() const {
  return labelGet<bool>("Overlap", [] { return isTrue(labelAnswer(kLayerInfoLabelOverlap)); });
}

void MIPropsLabelProps::letOverlap(Flag value) {
  letLabelClause(" Label Overlap " + onOff(value), "Label Overlap: ");
}

bool MIPropsLabelProps::parallel() const {
  return labelGet<bool>("Parallel", [] { return isTrue(labelAnswer(kLayerInfoLabelParallel)); });
}

void MIPropsLabelProps::letParallel(Flag value) {
  letLabelClause(" Label Parallel " + onOff(value), "Label Parallel: ");
}

bool MIPropsLabelProps::partialSegments() const {
  return labelGet<bool>("PartialSegments",
                        [] { return isTrue(labelAnswer(kLayerInfoLabelPartialSegments)); });
}

void MIPropsLabelProps::letPartialSegments(Flag value) {
  letLabelClause(" Label PartialSegments " + onOff(value), "Label PartialSegments: ");
}

int32_t MIPropsLabelProps::position() const {
  return labelGet<int32_t>("Position", [] { return longOf(labelAnswer(kLayerInfoLabelPosition)); });
}

void MIPropsLabelProps::setPosition(int32_t position) {
  // For example, setPosition(0) sends " Label Position Center".
  letLabelClause(" Label Position " + wordOf(kPositionWords, position), "Label Position: ");
}

bool MIPropsLabelProps::visible() const {
  return labelGet<bool>("Visible", [] {
    const double visibility = number(labelAnswer(kLayerInfoLabelVisibility));
    // Both the always-on and the zoom-ranged codes count as visible. Any other code, such as off,
    // gives false.
    return visibility == kLabelsZoomed || visibility == kLabelsOn;
  });
}

void MIPropsLabelProps::letVisible(Flag value) {
  letLabelClause(" Label Visibility " + onOff(value), "Visible: ");
}

void MIPropsLabelProps::setStyle(const platform::mapx::StyleProps&) {
  // Only a font clause through letStyle can set the label style; this call always raises
  // kMemberNotSupported.
  platform::raise(platform::err::kMemberNotSupported);
}

std::shared_ptr<platform::mapx::StyleProps> MIPropsLabelProps::styleProps() const {
  // This always raises, so it never returns a value.
  platform::raise(platform::err::kMemberNotSupported);
}

Variant MIPropsLabelProps::get(std::string_view member, Args args) {
  // Member names are compared without regard to case, so "labelmax" and "LabelMax" both match.
  auto is = [member](std::string_view name) { return platform::iequals(member, name); };
  if (is("Style")) return Style();
  // Dataset is get-only; a Let of "Dataset" falls through to LabelProps::let.
  if (is("Dataset")) return Dataset();
  if (is("Datafield")) return Datafield();
  if (is("Duplicate")) return duplicate();
  if (is("LabelMax")) return labelMax();
  if (is("LabelZoom")) return labelZoom();
  if (is("LabelZoomMax")) return labelZoomMax();
  if (is("LabelZoomMin")) return labelZoomMin();
  if (is("Linetype")) return lineType();
  if (is("Offset")) return offset();
  if (is("Overlap")) return overlap();
  if (is("Parallel")) return parallel();
  if (is("PartialSegments")) return partialSegments();
  if (is("Position")) return position();
  if (is("Visible")) return visible();
  // Names that are not listed go to the base LabelProps.
  return LabelProps::get(member, args);
}

void MIPropsLabelProps::let(std::string_view member, const Variant& value, Args args) {
  auto is = [member](std::string_view name) { return platform::iequals(member, name); };
  // Each Variant is converted to the setter's own type first: text, Flag, long or number.
  if (is("Style")) return letStyle(value.toString());
  if (is("Datafield")) return letDatafield(value.toString());
  if (is("Duplicate")) return letDuplicate(flagValue(value));
  if (is("LabelMax")) return setLabelMax(longValue(value));
  if (is("LabelZoom")) return letLabelZoom(flagValue(value));
  if (is("LabelZoomMax")) return setLabelZoomMax(numberValue(value));
  if (is("LabelZoomMin")) return setLabelZoomMin(numberValue(value));
  if (is("Linetype")) return setLineType(longValue(value));
  if (is("Offset")) return setOffset(longValue(value));
  if (is("Overlap")) return letOverlap(flagValue(value));
  if (is("Parallel")) return letParallel(flagValue(value));
  if (is("PartialSegments")) return letPartialSegments(flagValue(value));
  if (is("Position")) return setPosition(longValue(value));
  if (is("Visible")) return letVisible(flagValue(value));
  // Names that are not listed go to the base LabelProps.
  LabelProps::let(member, value, args);
}

}  // namespace tessaly
