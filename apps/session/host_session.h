// A stand-in host session the programs run in: the running build, the program's folder, the
// server's classes registered, and the simulated MapInfo with the companion resident, its
// workspace or tables open. The companion starts the program as the real one does.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/session.h"
#include "standins/mapx/host_application.h"

namespace tessaly::apps {

// A session that cannot start (a file that does not open); what() says why.
class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SessionOptions {
  platform::Build build = platform::Build::Tessaly;
  // The program's folder: its preferences file and log.
  std::filesystem::path programFolder;
  // MapInfo's temporary files go to <tempRoot>/temp ("": the system's).
  std::filesystem::path tempRoot;
  // Opened in order: a workspace (.wor) is run, any other file opened as a table. For a MapX
  // host: the tables of its map, the first on top.
  std::vector<std::filesystem::path> files;
  // A MapX host application instead of MapInfo; its map from `geoset` when given, else from
  // `files` (default: the tables of the sample workspace's first map).
  bool mapx = false;
  std::filesystem::path geoset;
};

// The sample workspace the build writes (data/README.md), and the tables of its first map,
// the first on top.
std::filesystem::path sampleWorkspace();
std::vector<std::filesystem::path> sampleMapTables();

class HostSession {
 public:
  // Starts MapInfo and opens the files, or builds the MapX host's map; a file that fails
  // raises StartError.
  explicit HostSession(SessionOptions options);
  // Unloads the program's windows still loaded, then ends MapInfo.
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // The simulated MapInfo; StartError in a MapX session, which has none.
  standins::mapinfo::Session& mapInfo();
  standins::companion::Companion& companion();
  bool isMapX() const { return mapx_ != nullptr; }
  // The MapX host application; StartError beside MapInfo.
  standins::mapx::HostApplication& mapx();
  // The program starts on the window in front. A person cannot bring another window of the
  // stand-in MapInfo to the front before it starts (its frame takes no clicks on them), so a
  // session that opens with a layout or browser in front, as the sample workspace does, brings
  // its first map forward instead. Nothing changes without a map or with one in front.
  void bringFirstMapForward();
  // The companion starts the program's layer window (a MapX host runs its "Layer Control..."
  // command); returns when the window closed, with RunMapInfoLayer's answer ("ok", "cancel",
  // or the error text) or RunLayer's ("ok", "cancel" or "").
  std::string startProgram();
  // The last answer startProgram had.
  const std::string& lastAnswer() const { return lastAnswer_; }

 private:
  std::filesystem::path savedPath_;
  std::unique_ptr<standins::mapinfo::Session> session_;
  std::unique_ptr<standins::mapx::HostApplication> mapx_;
  std::string lastAnswer_;
};

}  // namespace tessaly::apps
