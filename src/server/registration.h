// Making the server's public classes known under the running build's ProgIDs.
#pragma once

namespace tessaly {

// Registers ztLayer, MICallback, Mapper, MIProps, MIPropsStyle, MIPropsLabelProps and
// MIPropsLabelStyle under "Tessaly." or "TessalyX." and the class name, by the build
// running. Registering again replaces the earlier creators.
void registerServerClasses();

}  // namespace tessaly
