// The statements and functions of the interpreter's core, registered into a registry: the
// variable statements and Print, and the functions that need no table, window or object.
#pragma once

#include "standins/mapinfo/registry.h"

namespace standins::mapinfo {

void registerCoreLibrary(Registry& registry);

void registerVariableStatements(Registry& registry);  // Dim, UnDim, Print
void registerTextFunctions(Registry& registry);       // Str$, Val, Format$, Chr$, Left$ ...
void registerNumberFunctions(Registry& registry);     // Int, Fix, Round, Abs ...
void registerTimeFunctions(Registry& registry);       // CurDate, Time
void registerStyleFunctions(Registry& registry);      // MakePen ..., Pen (...), StyleAttr

}  // namespace standins::mapinfo
