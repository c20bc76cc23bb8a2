// MIPropsLabelProps: beside MapInfo, the object in gLabelProps (and gLabelPropsSrc) that
// presents the current layer's labels under the member names of a MapX LabelProperties. It
// keeps no data: a Get is one Eval of a LayerInfo label attribute of `currentlayer`, a Let one
// "Label" clause on gCurLayer. Its label style is a MapBasic font clause (Style), not a Style
// object; the label dataset exists only for a MapX host (Dataset is always False).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "model/props_common.h"
#include "platform/mapx.h"

namespace tessaly {

class MIPropsLabelProps final : public platform::mapx::LabelProps {
 public:
  using Flag = props::Flag;

  std::string className() const override { return "MIPropsLabelProps"; }

  platform::Variant get(std::string_view member,
                        std::span<const platform::Variant> args = {}) override;
  void let(std::string_view member, const platform::Variant& value,
           std::span<const platform::Variant> args = {}) override;

  // The label font clause, as MapInfo gives it.
  std::string Style() const;
  void letStyle(std::string_view clause);
  bool Dataset() const { return false; }
  // The label expression; empty for the cosmetic layer or without a window.
  std::string Datafield() const;
  void letDatafield(std::string_view expression);

  // Labels shown at all (always or within a zoom range).
  bool visible() const override;
  void setVisible(bool visible) override { letVisible(visible); }
  void letVisible(Flag value);
  bool duplicate() const override;
  void setDuplicate(bool duplicate) override { letDuplicate(duplicate); }
  void letDuplicate(Flag value);
  bool overlap() const override;
  void setOverlap(bool overlap) override { letOverlap(overlap); }
  void letOverlap(Flag value);
  int32_t labelMax() const override;
  void setLabelMax(int32_t labelMax) override;
  // Labels shown only within a zoom range.
  bool labelZoom() const override;
  void setLabelZoom(bool labelZoom) override { letLabelZoom(labelZoom); }
  void letLabelZoom(Flag value);
  double labelZoomMin() const override;
  void setLabelZoomMin(double width) override;
  double labelZoomMax() const override;
  void setLabelZoomMax(double width) override;
  int32_t lineType() const override;
  void setLineType(int32_t lineType) override;
  int32_t offset() const override;
  void setOffset(int32_t points) override;
  bool parallel() const override;
  void setParallel(bool parallel) override { letParallel(parallel); }
  void letParallel(Flag value);
  bool partialSegments() const override;
  void setPartialSegments(bool partialSegments) override { letPartialSegments(partialSegments); }
  void letPartialSegments(Flag value);
  int32_t position() const override;
  void setPosition(int32_t position) override;

  // The label style of a MapX LabelProperties: 438.
  void setStyle(const platform::mapx::StyleProps& style) override;

 protected:
  std::shared_ptr<platform::mapx::StyleProps> styleProps() const override;
};

}  // namespace tessaly
