// Installing the MapX stand-in: its five ProgIDs in the object factory, and the maps of map
// controls. A process that uses the stand-in installs it once at start (the host application
// and the programs do); tests uninstall it to play a machine without MapX.
#pragma once

namespace standins::mapx {

// Registers "MapX.Map.4", "MapX.LayerInfo.4", "MapX.Feature.4", "MapX.Rectangle.4" and
// "MapX.Style.4", and gives every map control made from now on a map of its own.
void install();
// Unregisters the ProgIDs (creation then raises 429) and stops giving map controls maps.
void uninstall();
bool isInstalled();

}  // namespace standins::mapx
