// What the layer grid's own files share about layer groups: the group toggle, and keeping the
// group names and collapsed states with their layers when the layer list changes.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaly {

// Collapses or expands the group of `layer` (gClickedLayer becomes the layer): the layer's row
// stays shown and is tinted while the other members' rows are hidden. A layer in no group
// changes nothing else.
void toggleLayerGroup(int32_t layer);

// The group names and states follow the layers through a change of the layer list:
// the layer at `from` went to `to`, those between shifted by one;
void moveGroupEntries(int32_t from, int32_t to);
// a new layer, in no group, came in at `position` (gLayerCount already counts it);
void insertGroupEntry(int32_t position);
// the layers listed went (gLayerCount still counts them).
void removeGroupEntries(const std::vector<int32_t>& layers);

// The whole layer grid loaded again from the map (gLayerCount layers), the map's redraw off
// meanwhile, the layer groups then shown for the layers they belong to.
void rebuildlayergrid();

// After the grid was rebuilt from the map: each layer's group name in the group column, and
// each collapsed group shown collapsed under its top-most member.
void showlayergroups();

}  // namespace tessaly
