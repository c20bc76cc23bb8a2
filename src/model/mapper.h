// Mapper: beside MapInfo, the object in gMapper where a MapX host's Map stands. It answers
// questions about MapInfo's windows (type, id by position, title), the edited map window (zoom,
// distance unit) and open tables (name, mappable), and counts a layout's frames. It keeps no
// data and answers by MapBasic Evals on gMapInfo; its members are also reached late bound by
// name. Of MapX's Map members it has only zoom (a Get); its distance unit is MapInfo's unit
// name (mapunit), not a MapX unit code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/mapx.h"

namespace tessaly {

class Mapper final : public platform::mapx::MapProps {
 public:
  std::string className() const override { return "Mapper"; }

  platform::Variant get(std::string_view member,
                        std::span<const platform::Variant> args = {}) override;
  void let(std::string_view member, const platform::Variant& value,
           std::span<const platform::Variant> args = {}) override;

  // MapInfo's window type code of a window; 0 for 0.
  int16_t wintype(int32_t winid) const;
  // The id of the window at a position of MapInfo's window list; 0 for 0.
  int32_t windowID(int32_t winnum) const;
  // A window's title (the edited window's for -1); empty when MapInfo has no such window.
  std::string titletext(int32_t omapid = -1) const;
  // The edited map's zoom width in its distance units.
  double zoom() const override;
  std::string tablename(int16_t tabid) const;
  bool TableMappable(int16_t tabid, std::string_view tabnm = {}) const;
  // The edited map's distance unit as MapInfo names it ("km").
  std::string mapunit() const;
  void letmapunit(std::string_view unit);
  // The objects (frames) of a layout's table: wintable, else gFrameTable.
  int32_t FrameCount(std::string_view wintable = {}) const;

  // Members of a MapX Map that MapInfo's map has not: 438.
  void setZoom(double width) override;
  double centerX() const override;
  void setCenterX(double x) override;
  double centerY() const override;
  void setCenterY(double y) override;
  int32_t mapUnit() const override;
  void setMapUnit(int32_t unit) override;
};

}  // namespace tessaly
