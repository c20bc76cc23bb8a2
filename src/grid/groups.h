// What the layer grid's own files share about layer groups: the group toggle, and keeping the
// group names and collapsed states, with the rest a layer keeps in the grid, with their layers
// when the layer list changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// Collapses or expands the group of `layer` (gClickedLayer becomes the layer): the layer's row
// stays shown and is tinted while the other members' rows are hidden. A layer in no group
// changes nothing else.
void toggleLayerGroup(int32_t layer);

// What belongs to a layer rather than to its row: its group name and the group's state
// (gGroupNames, gGroupExpanded by layer), its user info and user eval cells and whether its row
// is picked. Taken from the grid before a change of the layer list, told the change as the map
// makes it, and put back once the grid is loaded again, each layer's values on its new row.
class LayerValues {
 public:
  // What the grid holds now for layers 0 to gLayerCount, each layer where it stands.
  LayerValues();

  // The layer at `from` went to `to`, those between shifted by one.
  void moved(int32_t from, int32_t to);
  // A new layer, with no values, came in at `position`.
  void inserted(int32_t position);
  // The layers listed (numbers as they stand now) went.
  void removed(const std::vector<int32_t>& layers);
  // The map's layers now, by position from 1: the number each had when the values were
  // taken, 0 for a layer that is new.
  void follow(const std::vector<int32_t>& earlierNumbers);

  // The group entries of layers 1 to gLayerCount as the layers now stand (before the load).
  void placeGroups() const;
  // After the grid was loaded: each layer's user info and user eval in its row, the layers
  // picked before picked again in their order.
  void placeCells() const;

 private:
  struct Values {
    std::string group;
    bool expanded = true;
    std::string userInfo;
    std::string userEval;
  };
  std::vector<Values> taken_;     // by the layer's number when taken, from 0
  std::vector<int32_t> picked_;   // those numbers of the picked layers, in their order
  std::vector<int32_t> earlier_;  // by layer as it stands now, from 0: its number when taken
                                  // (-1 new)
};

// The whole layer grid loaded again from the map (gLayerCount layers), the map's redraw off
// meanwhile, each layer's values (taken before the change) on its row and the layer groups
// shown for the layers they belong to.
void rebuildlayergrid(const LayerValues& values);

// After the grid was rebuilt from the map: each layer's group name in the group column, and
// each collapsed group shown collapsed under its top-most member.
void showlayergroups();

}  // namespace tessaly
