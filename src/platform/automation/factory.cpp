// The class table and the running-object table.
#include "platform/automation/factory.h"

#include <map>
#include <string>

#include "platform/automation/error.h"
#include "platform/text.h"

namespace platform {
namespace {

// A function-local static, built on first use, so a registration made during another file's static
// initialization finds the table already constructed. Keys are ordered by ILess.
std::map<std::string, ObjectCreator, ILess>& classes() {
  static std::map<std::string, ObjectCreator, ILess> table;
  return table;
}

// Holds objects by ObjectRef, so each entry keeps its object alive until it is revoked or the
// tables are reset.
std::map<std::string, ObjectRef, ILess>& running() {
  static std::map<std::string, ObjectRef, ILess> table;
  return table;
}

}  // namespace

void registerClass(std::string_view progId, ObjectCreator creator) {
  // Registering a ProgID that is already present replaces its creator.
  classes()[std::string(progId)] = std::move(creator);
}

void unregisterClass(std::string_view progId) {
  // Revoking a ProgID that is not registered does nothing.
  if (auto it = classes().find(progId); it != classes().end()) classes().erase(it);
}

// find and contains take a string_view directly, which requires ILess to be a transparent
// comparator.
bool isClassRegistered(std::string_view progId) { return classes().contains(progId); }

ObjectRef createObject(std::string_view progId) {
  auto it = classes().find(progId);
  // An unknown ProgID and a creator that returns null both raise 429.
  if (it == classes().end()) raise(err::kCantCreateObject);
  ObjectRef object = it->second();
  if (!object) raise(err::kCantCreateObject);
  return object;
}

void registerActiveObject(std::string_view progId, ObjectRef object) {
  // A second registration under the same ProgID replaces and releases the earlier object.
  running()[std::string(progId)] = std::move(object);
}

void revokeActiveObject(std::string_view progId) {
  if (auto it = running().find(progId); it != running().end()) running().erase(it);
}

ObjectRef getObject(std::string_view progId) {
  auto it = running().find(progId);
  // A ProgID that is missing or stored with a null object raises 429.
  if (it == running().end() || !it->second) raise(err::kCantCreateObject);
  return it->second;
}

void resetObjectTables() {
  // Empties both tables. Objects held only by the running table are released here.
  classes().clear();
  running().clear();
}

}  // namespace platform
