// Object creation by ProgID (CreateObject) and the running-object table (GetObject).
// ProgIDs are compared without regard to case, as the registry does.
#pragma once

#include <functional>
#include <string_view>

#include "platform/automation/object.h"

namespace platform {

using ObjectCreator = std::function<ObjectRef()>;

// Registers (or replaces) the class behind a ProgID.
void registerClass(std::string_view progId, ObjectCreator creator);
void unregisterClass(std::string_view progId);
bool isClassRegistered(std::string_view progId);
// Creates a new object; an unregistered ProgID raises 429.
ObjectRef createObject(std::string_view progId);

// The running-object table: an application registers its active object under its ProgID.
void registerActiveObject(std::string_view progId, ObjectRef object);
void revokeActiveObject(std::string_view progId);
// The running instance registered under the ProgID; none raises 429.
ObjectRef getObject(std::string_view progId);

// Empties both tables (tests).
void resetObjectTables();

}  // namespace platform
