// Standard texts of the toolkit's error numbers.
#include "platform/automation/error.h"

namespace platform {

// Unknown numbers get the generic application-defined text rather than failing.
std::string errorText(int32_t number) {
  switch (number) {
    case err::kInvalidProcedureCall: return "Invalid procedure call or argument";
    case err::kOverflow: return "Overflow";
    case err::kSubscriptOutOfRange: return "Subscript out of range";
    case err::kTypeMismatch: return "Type mismatch";
    case err::kFileNotFound: return "File not found";
    case err::kObjectNotSet: return "Object variable or With block variable not set";
    case err::kObjectUnloaded: return "Object was unloaded";
    case err::kInvalidPropertyValue: return "Invalid property value";
    case err::kCantCreateObject: return "ActiveX component can't create object";
    case err::kMemberNotSupported: return "Object doesn't support this property or method";
    case err::kInvalidRowValue: return "Invalid Row value";
    case err::kInvalidColValue: return "Invalid Col value";
    case err::kCancelSelected: return "Cancel was selected.";
    case err::kElementNotFound: return "Element not found";
    case err::kKeyNotUnique: return "Key is not unique in collection";
    default: return "Application-defined or object-defined error";
  }
}

// For example, raise(438) throws Error(438, "Object doesn't support this property or method").
void raise(int32_t number) { throw Error(number, errorText(number)); }

}  // namespace platform
