// The host application's map and its call of the server.
#include "standins/mapx/host_application.h"

#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/event_loop.h"

namespace standins::mapx {

using platform::Variant;

HostApplication::HostApplication(HostOptions options) {
  map_ = std::make_shared<MapObject>("Map 1");
  map_->setWidgetSize(options.width, options.height);
  // A geoset wins: the table list is ignored when one is given.
  if (!options.geoset.empty()) {
    map_->setGeoset(options.geoset);
  } else {
    for (const std::string& table : options.tables)
      map_->layers()->add(table, map_->layers()->count() + 1);
  }
  // The order is the explicit caption, then the geoset's name, then "Map 1".
  caption_ = !options.caption.empty()      ? options.caption
             : !map_->geosetName().empty() ? map_->geosetName()
                                           : "Map 1";
  map_->setName(caption_);
}

std::string HostApplication::runLayer() {
  const std::string progId = platform::App::progId("ztLayer");
  try {
    // Kept in call_ so a posted ExitLayer can reach the server while RunLayer is running.
    call_->server = platform::createObject(progId);
  } catch (const platform::Error& e) {
    status_ = "Cannot create " + progId + ": " + e.text();
    return {};
  }
  // Converted to an ObjectRef so that every access below goes through late binding, as a client's
  // would.
  const platform::ObjectRef map = map_;
  std::string result;
  try {
    const platform::ObjectRef title = map->get("Title").toObject();
    title->let("Caption", Variant(caption_));
    title->let("Visible", Variant(false));
    const Variant args[] = {Variant(map)};
    result = call_->server->call("RunLayer", args).toString();
    status_ = result.empty() ? "RunLayer answered \"\"" : "RunLayer answered " + result;
  } catch (const platform::Error& e) {
    status_ = "RunLayer failed: " + e.text();
  }
  // The copy on OK leaves AutoRedraw off; the host turns it back on in every case.
  map->let("AutoRedraw", Variant(true));
  // After this a posted ExitLayer finds no server and does nothing.
  call_->server.reset();
  return result;
}

void HostApplication::postExitLayer() {
  // A weak pointer, so a pending posted task neither keeps Call alive nor touches it after the
  // host is destroyed.
  std::weak_ptr<Call> call = call_;
  platform::eventLoop().post("host ExitLayer", [call] {
    const auto c = call.lock();
    if (!c || !c->server) return;
    const platform::ObjectRef server = c->server;
    c->exitAnswers.push_back(server->call("ExitLayer").toString());
  });
}

}  // namespace standins::mapx
