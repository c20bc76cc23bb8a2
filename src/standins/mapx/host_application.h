// The MapX host application stand-in: a client of the server as a real MapX application is.
// It builds its map from a geoset or table files, then runs the call sequence through the
// object factory and late-bound calls only: create the server, caption and hide the map's
// title, RunLayer(map), read "ok" / "cancel" / "", turn AutoRedraw back on, release the server.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/object.h"
#include "standins/mapx/map.h"

namespace standins::mapx {

struct HostOptions {
  std::string geoset;               // a geoset to build the map from, or ""
  std::vector<std::string> tables;  // else these table files, the first on top
  std::string caption;              // "": the geoset's name, else "Map 1"
  int width = 640;                  // the map widget, pixels
  int height = 480;
};

class HostApplication {
 public:
  // Builds the map; a table or geoset that cannot be read raises its error.
  explicit HostApplication(HostOptions options);

  const std::shared_ptr<MapObject>& map() const { return map_; }
  const std::string& caption() const { return caption_; }

  // The "Layer Control..." command: the client's call sequence. Answers RunLayer's result;
  // "" as well when the server could not be created or the call failed.
  std::string runLayer();
  // A host timer or script posting server.ExitLayer(): delivered by the event loop while
  // RunLayer waits, never from inside another call.
  void postExitLayer();

  // The status line: the last result, or what went wrong.
  const std::string& status() const { return status_; }
  // ExitLayer's answers ("OK", or "" when the unload failed), in order.
  const std::vector<std::string>& exitAnswers() const { return call_->exitAnswers; }

 private:
  // What a posted ExitLayer reaches: the server of the RunLayer in progress.
  struct Call {
    platform::ObjectRef server;
    std::vector<std::string> exitAnswers;
  };

  std::shared_ptr<MapObject> map_;
  std::string caption_;
  std::shared_ptr<Call> call_ = std::make_shared<Call>();
  std::string status_;
};

}  // namespace standins::mapx
