// What the fuzz targets that run MapBasic share: a folder of their own for the process's life,
// removed at exit, whose writes never wait for the disk; copies of the sample data made once
// in it, put back after an input that changed them; and the inputs kept out of the rest of
// the file system.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/files.h"
#include "standins/mapinfo/lexer.h"

namespace tessaly::fuzz {

namespace fs = std::filesystem;

// The process's folder, made at the first call and removed at exit. Nothing written there
// outlives the process, so the writes of the program and of MapInfo no longer wait for the
// disk (they change the files in the same steps), and it lies in memory when it can.
inline const fs::path& processFolder() {
  struct Folder {
    Folder() {
      platform::os::setWritesDurable(false);
      // In memory where the system has a memory file system and TMPDIR names no other
      // place: a folder on disk costs the journal's writes at every table an input makes.
      std::error_code ec;
      const bool inMemory = !std::getenv("TMPDIR") && fs::is_directory("/dev/shm", ec) &&
                            ::access("/dev/shm", W_OK) == 0;
      const fs::path root = inMemory ? fs::path("/dev/shm") : fs::temp_directory_path();
      std::string pattern = (root / "tessaly-fuzz-XXXXXX").string();
      if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) fs::remove_all(path, ec);
    }
    fs::path path;
  };
  static Folder folder;
  return folder.path;
}

// A folder of the process's folder holding copies of files (a folder copied whole), as they
// were when copied: `restore` puts them back when an input wrote, removed or added a file
// there. The folder and each folder below it are watched (inotify) from the copy on: any
// write, truncation, new name, removal, rename or change of mode or times there since then
// counts, and reading the watch costs one system call an input. Without a watch (the system
// refuses one) the names, sizes and times are compared, a few system calls a file.
class CopiedFiles {
 public:
  CopiedFiles(std::string name, std::vector<fs::path> sources)
      : folder_(processFolder() / name), sources_(std::move(sources)) {
    copy();
  }
  ~CopiedFiles() { unwatch(); }
  CopiedFiles(const CopiedFiles&) = delete;
  CopiedFiles& operator=(const CopiedFiles&) = delete;
  const fs::path& folder() const { return folder_; }
  // Copies the files anew when anything in the folder changed; true when it did.
  bool restore() {
    if (!changed()) return false;
    copy();
    return true;
  }

 private:
  using Stamps = std::map<std::string, std::pair<uintmax_t, fs::file_time_type>>;

  // What a watch hears: every change of a file's bytes, size, mode or times, and every name
  // made, removed or moved, the watched folder's own included. Reads and opens are not heard.
  static constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE |
                                       IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                       IN_MOVE_SELF;

  bool changed() {
    if (watch_ < 0) return stamps() != stamps_;
    // Any event since the copy, an overflow of the queue among them, is a change.
    alignas(inotify_event) char events[4096];
    bool heard = false;
    while (::read(watch_, events, sizeof events) > 0) heard = true;
    return heard;
  }
  Stamps stamps() const {
    Stamps s;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code e;
      const auto size = it->is_regular_file(e) ? it->file_size(e) : 0;
      s[it->path().string()] = {size, it->last_write_time(e)};
    }
    return s;
  }
  // Watches the folder and every folder below it; without a watch on each, none.
  void watch() {
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ < 0) return;
    bool all = ::inotify_add_watch(watch_, folder_.c_str(), kChanges | IN_ONLYDIR) >= 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder_, ec);
         all && !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code e;
      if (it->is_directory(e) && !it->is_symlink(e))
        all = ::inotify_add_watch(watch_, it->path().c_str(), kChanges | IN_ONLYDIR) >= 0;
    }
    if (!all || ec) unwatch();
  }
  void unwatch() {
    if (watch_ >= 0) ::close(watch_);
    watch_ = -1;
  }
  void copy() {
    unwatch();
    std::error_code ec;
    fs::remove_all(folder_, ec);
    fs::create_directories(folder_);
    for (const fs::path& source : sources_)
      fs::copy(source, folder_ / source.filename(),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    watch();
    stamps_ = watch_ < 0 ? stamps() : Stamps();
  }

  fs::path folder_;
  std::vector<fs::path> sources_;
  int watch_ = -1;
  Stamps stamps_;
};

// MapBasic text whose file names can only name files below MapInfo's current folder: no
// string holds a folder separator (but the keys of a Metadata statement, which name no file,
// and start with one), and no Chr$ makes one. Other texts are passed over, so that a run never
// writes, drops or reads files elsewhere.
inline bool staysInItsFolder(std::string_view text) {
  using standins::mapinfo::TokenKind;
  const auto is = [](std::string_view written, std::string_view lower) {
    return written.size() == lower.size() &&
           std::equal(written.begin(), written.end(), lower.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  };
  std::vector<standins::mapinfo::Token> tokens;
  standins::mapinfo::tokenize(text, tokens);
  const bool metadata = tokens.front().kind == TokenKind::Name &&
                        is(text.substr(tokens.front().pos, tokens.front().len), "metadata");
  for (const auto& t : tokens) {
    const std::string_view written = text.substr(t.pos, t.len);
    if ((t.kind == TokenKind::String || t.kind == TokenKind::Bad) &&
        written.find_first_of(metadata ? "/" : "/\\") != std::string_view::npos)
      return false;
    if (t.kind == TokenKind::Name && is(written, "chr$")) return false;
  }
  return true;
}

}  // namespace tessaly::fuzz
