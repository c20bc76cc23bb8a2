// Attaching to the running MapInfo and to the companion application orvane.mbx: binding
// MapInfo's automation object, the property objects, the companion and its globals, the
// callback registration and the hidden button pad "Callback"; the companion lookup, the list
// of running MapBasic applications, the switch of the companion's own handlers and the idle
// probe.
//
// The companion protocol: the program writes the globals "hwnd", "gcmdprocess", "gVQ_on_top"
// and "gvqMinimised" and reads "VQadvice", "VQactive" and "currstyle"; it sends the companion
// "selhandler off"/"selhandler on", "drop table ~vqstyle", "Dialog <n> <clause>", "active",
// "BuildCat", "Setdir <folder>" and "remap"; the companion asks for work by setting "VQadvice"
// and running button 2001 or 2002 of the pad, which calls MICallback.RunCommand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/mapinfo.h"

namespace tessaly {

// The companion's file name, as the program looks it up (without regard to case).
inline constexpr std::string_view kCompanionName = "orvane.mbx";

// Attaches to the running MapInfo; never starts one. True only when MapInfo's front window is
// a map window and it has been attached. Without MapInfo: the message "Please start MapInfo
// (Professional or runtime) first" and False. A later failure is logged as "Other init error "
// and ends the attach where it failed, with MapInfo's event processing and progress bars
// turned back on; a missing companion is also told to the user once.
bool mapinfo_init();

// The earlier build's attach, which its InitialiseNewMap runs around the window attach.
// earlierBindMapInfo binds MapInfo, its frame handle and the property objects and answers
// whether MapInfo's front window is a map; it refuses, with a message, no MapInfo ("Please
// start MapInfo (Professional or runtime) first"), no window in front ("Please bring the
// desired Map window to the front ") and a front window that is no map ("Must have a Mapper
// as front window."). earlierRegisterCallback finds the companion, writes its "hwnd" and,
// with MapInfo's event processing and progress bars off, makes the working tables, registers
// the callback and creates the pad "Callback" with button 2001 only. Failures reach the caller.
bool earlierBindMapInfo();
void earlierRegisterCallback();

// Position (from 1) of the running MapBasic application of that name, compared without
// regard to case; 0 when none. Failures reach the caller.
int16_t findmbapp(const std::string& name);

// Adds the running MapBasic applications under the tree node "Appactive" (keys "A1", "A2" ...).
// Failures reach the caller.
void listmbapps();

// Beside MapInfo only: "off" holds the companion's own command handling (its global
// "gcmdprocess" 1), "on" releases it (0). The word is compared case-sensitively; any other is
// logged as "Unknown handler instruction ". Failures are logged.
void MapInfoHandlers(std::string_view onoff);

// The idle probe: True when the companion answers "active". Otherwise msg, when not empty, is
// shown in a message box. When the companion cannot be reached at all the probe answers False
// without a message.
bool MIactive(std::string_view msg);

// The companion application and its global `name`; 91 when the program holds no companion.
platform::mapinfo::MBApplication& companion();
std::shared_ptr<platform::mapinfo::MBGlobal> companionGlobal(std::string_view name);

}  // namespace tessaly
