// MapInfo's automation object as the program reaches it: the application (Do, Eval, menu
// commands, the callback registration), its running MapBasic applications and their globals,
// and the callback contract the program's MICallback fulfils. Interfaces only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/object.h"
#include "platform/automation/variant.h"

namespace platform::mapinfo {

// The names under which a running MapInfo registers its application object in the
// running-object table: Professional registers the first, a runtime installation only the
// second. The program binds to a running MapInfo with getObject and never starts one.
inline constexpr std::string_view kApplicationProgId = "MapInfo.Application";
inline constexpr std::string_view kRuntimeProgId = "MapInfo.Runtime";

// What MapInfo calls back into. The program registers one with Application::SetCallback.
// MapInfo never calls it from inside a Do, Eval or RunMenuCommand: every call arrives as a
// posted event on the program's event loop, in the order MapInfo raised them, and the
// program may call MapInfo again while it handles one. A button of a pad made with
// `Calling OLE "<method>"` calls that method by name, late bound through Object::call;
// RunCommand is the one the program's pads name.
class Callback : public Object {
 public:
  // A button ran; message is MapInfo's text for it and holds the button's id
  // ("MI:,,,,,,,,2002" for button 2002).
  virtual void RunCommand(std::string message) = 0;
  // The contents of document window windowId changed (layers, settings, view, objects).
  virtual void WindowContentsChanged(int32_t windowId) = 0;
};

// A global variable of a running MapBasic application. Value is read and written as MapInfo
// holds it; an application may answer a number it was given as text.
class MBGlobal : public Object {
 public:
  virtual std::string Name() = 0;
  virtual Variant Value() = 0;
  virtual void SetValue(const Variant& value) = 0;
};

class MBGlobalList : public Object {
 public:
  virtual int32_t Count() = 0;
  // The global of that name, matched without regard to case; an unknown name raises
  // MapInfo's error.
  virtual std::shared_ptr<MBGlobal> Item(std::string_view name) = 0;
};

// A running MapBasic application (a loaded .mbx).
class MBApplication : public Object {
 public:
  // The file name it was loaded from, as MapInfo spells it ("Orvane.mbx").
  virtual std::string Name() = 0;
  // Passes a message to the application's own message handler; no answer.
  virtual void Do(std::string_view message) = 0;
  virtual std::shared_ptr<MBGlobalList> MBGlobals() = 0;
};

class MBApplicationList : public Object {
 public:
  virtual int32_t Count() = 0;
  // 1-based, in load order; an index out of range raises MapInfo's error.
  virtual std::shared_ptr<MBApplication> Item(int32_t index) = 0;
  // By file name without regard to case; no match raises MapInfo's error.
  virtual std::shared_ptr<MBApplication> Item(std::string_view name) = 0;
};

// MapInfo's application object.
//
// Every member is a call into MapInfo and may fail: a refused statement, MapInfo busy
// ("Call was rejected by callee.") or gone. A failure throws platform::Error carrying
// MapInfo's error code and message. LastErrorCode and LastErrorMessage are cleared (0, "")
// at the start of every Do, Eval and RunMenuCommand and hold that call's failure afterwards.
class Application : public Object {
 public:
  // Runs MapBasic statements; no answer.
  virtual void Do(std::string_view statements) = 0;
  // Evaluates one MapBasic expression and answers its text: logicals as "T"/"F", numbers in
  // MapInfo's number form, strings as they are.
  virtual std::string Eval(std::string_view expression) = 0;
  // Runs a menu command by its number, as the statement Run Menu Command does.
  virtual void RunMenuCommand(int32_t command) = 0;
  // Registers the object MapInfo calls back into, replacing an earlier one; nullptr
  // unregisters. Calls already posted are not withdrawn.
  virtual void SetCallback(std::shared_ptr<Callback> callback) = 0;
  virtual std::shared_ptr<MBApplicationList> MBApplications() = 0;
  virtual int32_t LastErrorCode() = 0;
  virtual std::string LastErrorMessage() = 0;
};

}  // namespace platform::mapinfo
