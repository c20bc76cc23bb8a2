// The working variables and tables made and removed whatever an earlier session left.
#include "core/working_names.h"

#include <exception>
#include <string>

#include "core/log.h"
#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/controls/event_loop.h"
#include "platform/mapinfo.h"
#include "platform/text.h"

namespace tessaly {
namespace {

// The trap text is lower-cased first, so `words` must be given in lower case to match.
bool says(const std::exception& e, std::string_view words) {
  return platform::lower(trapText(e)).find(words) != std::string::npos;
}

}  // namespace

void undimIfDefined(std::string_view name) {
  try {
    mapInfo().Do("UnDim " + std::string(name));
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const std::exception& e) {
    // "not defined" means there is nothing to remove, so it is swallowed; any other failure
    // propagates.
    if (!says(e, "not defined")) throw;
  }
}

void closeIfOpen(std::string_view table) {
  try {
    mapInfo().Do("Close Table " + std::string(table));
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const std::exception& e) {
    if (!says(e, "not open")) throw;
  }
}

void dimWorking(std::string_view statement, std::initializer_list<std::string_view> names) {
  try {
    mapInfo().Do(statement);
    return;
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const std::exception& e) {
    // Only a leftover definition is handled: each name is removed and the statement is tried once
    // more, and a failure of that retry reaches the caller.
    if (!says(e, "already defined")) throw;
  }
  for (std::string_view name : names) undimIfDefined(name);
  mapInfo().Do(statement);
}

void undimWorking(std::string_view statement, std::initializer_list<std::string_view> names) {
  try {
    mapInfo().Do(statement);
    return;
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const std::exception&) {
  }
  std::exception_ptr first;
  for (std::string_view name : names) {
    try {
      undimIfDefined(name);
    } catch (const platform::ModalWaitFailure&) {
      throw;
    } catch (const std::exception&) {
      // Later names are still removed after a failure, so one bad name does not leave the others
      // defined; the first failure is raised once all have been tried.
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace tessaly
