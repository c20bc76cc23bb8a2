// Files and folders over the real file system, with the program's path conventions: either
// separator, and names matched without regard to case when the exact name is not there.
#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/automation/object.h"
#include "platform/text.h"

namespace platform::os {
namespace fs = std::filesystem;
namespace {

// Whether the bytes are UTF-8 text.
bool validUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Keeps `entry` in `best` when it is the better match for `name`.
void keepBetterMatch(std::string_view entry, const std::string& name,
                     std::optional<std::string>& best) {
  if (entry == "." || entry == "..") return;
  if (sameName(entry, name) && (!best || entry < *best)) best = std::string(entry);
}

// The name in `folder` equal to `name` as sameName compares them (the first in name order when
// several match).
// The folder's own listing is read: a missing file is looked for at every write of a new one,
// and a path made for each entry would cost more than the look itself.
std::optional<fs::path> matchNoCase(const fs::path& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(dir)) keepBetterMatch(e->d_name, name, best);
  ::closedir(dir);
  if (!best) return std::nullopt;
  return fs::path(*best);
}

// Wildcards of a file name: "*" any run, "?" one character, letters without regard to case.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;  // every name, with or without a dot
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++, starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
      ++p, ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1, n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

int32_t attributesOf(const fs::directory_entry& entry) {
  std::error_code ec;
  const int32_t link = entry.is_symlink(ec) ? kAttrReparsePoint : 0;
  if (entry.is_directory(ec)) return kAttrDirectory | link;
  const fs::file_status st = entry.status(ec);
  if (!ec && (st.permissions() & fs::perms::owner_write) == fs::perms::none)
    return kAttrReadOnly | link;
  return link ? link : kAttrNormal;
}

std::atomic<uint64_t>& entryLooks() {
  static std::atomic<uint64_t> looks{0};
  return looks;
}

// An entry of the open folder fd looked at, following a link or not.
bool statAt(int fd, const char* name, struct stat& st, bool follow) {
  entryLooks().fetch_add(1, std::memory_order_relaxed);
  return ::fstatat(fd, name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

// The attributes of an entry of the open folder fd, as attributesOf gives them.
int32_t attributesAt(int fd, const char* name) {
  struct stat st{};
  if (!statAt(fd, name, st, false)) return kAttrNormal;
  const bool link = S_ISLNK(st.st_mode);
  if (link && !statAt(fd, name, st, true)) return kAttrReparsePoint;
  const int32_t linkBit = link ? kAttrReparsePoint : 0;
  if (S_ISDIR(st.st_mode)) return kAttrDirectory | linkBit;
  if (!(st.st_mode & S_IWUSR)) return kAttrReadOnly | linkBit;
  return link ? linkBit : kAttrNormal;
}

// Attributes without the read-only bit.
int32_t kindOf(int32_t attributes) {
  const int32_t kind = attributes & ~kAttrReadOnly;
  return kind ? kind : kAttrNormal;
}

// The kind of an entry of the open folder fd, as the listing gives it: a folder, a file, or a
// link with its target's kind. Only a link (for its target) or an entry of a file system whose
// listing gives no kinds is looked at.
int32_t kindAt(int fd, const dirent& e) {
  switch (e.d_type) {
    case DT_DIR:
      return kAttrDirectory;
    case DT_LNK: {
      struct stat st{};
      if (!statAt(fd, e.d_name, st, true)) return kAttrReparsePoint;
      return S_ISDIR(st.st_mode) ? kAttrDirectory | kAttrReparsePoint : kAttrReparsePoint;
    }
    case DT_UNKNOWN:
      return kindOf(attributesAt(fd, e.d_name));
    default:
      return kAttrNormal;
  }
}

fs::path& tempOverride() {
  static fs::path folder;
  return folder;
}

// The attributes isReadOnly looked at while a ReadOnlyLooksHeld is alive, by path as given.
struct ReadOnlyLooks {
  int held = 0;
  std::unordered_map<std::string, bool> byPath;
};

ReadOnlyLooks& readOnlyLooks() {
  static ReadOnlyLooks looks;
  return looks;
}

}  // namespace

std::string nameText(std::string_view bytes) {
  return validUtf8(bytes) ? std::string(bytes) : ansiToUtf8(bytes);
}

bool sameName(std::string_view onDisk, std::string_view wanted) {
  return iequals(onDisk, wanted) || (!validUtf8(onDisk) && iequals(ansiToUtf8(onDisk), wanted));
}

fs::path nativePath(std::string_view path) {
  std::string s(path);
  for (char& c : s)
    if (c == '\\' || c == '/') c = static_cast<char>(fs::path::preferred_separator);
  return fs::path(s);
}

namespace {

// A path that does not exist as written: each component that does not exist exactly is
// matched without regard to case; from the first that matches nothing on, kept as written.
fs::path resolveMissing(const fs::path& native) {
  std::error_code ec;
  // The usual case, a file missing from a folder that is there as written: every component
  // before the file exists exactly, and only the file's name is matched.
  const fs::path folder = native.parent_path();
  const fs::path file = native.filename();
  if (!folder.empty() && !file.empty() && file != "." && file != ".." &&
      fs::is_directory(folder, ec)) {
    if (auto match = matchNoCase(folder, file.string()))
      return folder / *match;
    return native;
  }
  fs::path resolved = native.root_path();
  bool matching = true;
  for (const fs::path& part : native.relative_path()) {
    if (part.empty()) continue;
    if (!matching || part == "." || part == "..") {
      resolved /= part;
      continue;
    }
    if (fs::exists(resolved / part, ec)) {
      resolved /= part;
    } else if (auto match =
                   matchNoCase(resolved.empty() ? fs::path(".") : resolved, part.string())) {
      resolved /= *match;
    } else {
      resolved /= part;
      matching = false;  // the rest does not exist: keep it as written
    }
  }
  return resolved;
}

// The resolved path with its status, the common case (the path exists as written) taking one
// look at the file system.
struct Resolved {
  fs::path path;
  fs::file_status status;
};

Resolved resolveWithStatus(std::string_view path) {
  Resolved r{nativePath(path), {}};
  std::error_code ec;
  if (r.path.empty()) return r;
  r.status = fs::status(r.path, ec);
  if (fs::exists(r.status)) return r;
  r.path = resolveMissing(r.path);
  r.status = fs::status(r.path, ec);
  return r;
}

}  // namespace

fs::path resolvePath(std::string_view path) {
  fs::path native = nativePath(path);
  std::error_code ec;
  if (native.empty() || fs::exists(native, ec)) return native;
  return resolveMissing(native);
}

std::optional<fs::path> findNoCase(std::string_view path) {
  fs::path resolved = resolvePath(path);
  std::error_code ec;
  if (resolved.empty() || !fs::exists(resolved, ec)) return std::nullopt;
  return resolved;
}

std::string fileIdentity(std::string_view path) {
  const fs::path resolved = resolvePath(path);
  if (resolved.empty()) return {};
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(resolved, ec);
  return (ec ? fs::absolute(resolved, ec).lexically_normal() : canonical).string();
}

size_t findInPath(std::string_view path, std::string_view part) {
  auto unify = [](std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
  };
  return unify(path).find(unify(part));
}

bool hasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

bool FileExists(std::string_view path) {
  return fs::is_regular_file(resolveWithStatus(path).status);
}

TextReader::TextReader(std::string_view path) {
  const fs::path p = resolvePath(path);
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) platform::raise(err::kFileNotFound);
  in_.open(p, std::ios::binary);
  if (!in_) platform::raise(err::kFileNotFound);
}

bool TextReader::AtEndOfStream() const {
  return !in_.is_open() || in_.peek() == std::char_traits<char>::eof();
}

std::string TextReader::ReadLine(size_t bound) {
  if (AtEndOfStream()) throw Error(kErrInputPastEnd, "Input past end of file");
  std::string line;
  cut_ = false;
  lineEnd_ = "";
  // A CR is kept back until the next byte shows whether it ends the line.
  bool cr = false;
  const auto keep = [&](char c) {
    if (line.size() < bound)
      line += c;
    else
      cut_ = true;
  };
  std::streambuf& buffer = *in_.rdbuf();
  for (int c = buffer.sbumpc(); c != std::char_traits<char>::eof(); c = buffer.sbumpc()) {
    if (c == '\n') {
      lineEnd_ = cr ? "\r\n" : "\n";
      return line;
    }
    if (cr) keep('\r');
    cr = c == '\r';
    if (!cr) keep(static_cast<char>(c));
  }
  if (cr) keep('\r');
  return line;
}

TextWriter::TextWriter(std::string_view path) {
  const fs::path p = resolvePath(path);
  std::error_code ec;
  const fs::path folder = p.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec))
    throw Error(kErrPathNotFound, "Path not found");
  out_.open(p, std::ios::binary | std::ios::trunc);
  if (!out_) throw Error(kErrPermissionDenied, "Permission denied");
}

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextWriter::Write(std::string_view bytes) {
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) throw Error(kErrDeviceIO, "Device I/O error");
}

void TextWriter::Close() {
  if (!out_.is_open()) return;
  out_.flush();
  const bool written = static_cast<bool>(out_);
  out_.close();
  if (!written || out_.fail()) throw Error(kErrDeviceIO, "Device I/O error");
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool AppendFile::open(const fs::path& path) {
  close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

bool AppendFile::write(std::string_view bytes) noexcept {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void AppendFile::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// The folders privateTempPath made, removed with their files when the process that made them
// ends. The folder in use is made again after the temporary folder is set: the one before may
// have gone with its parent.
class PrivateFolders {
 public:
  ~PrivateFolders() {
    // A child process that ends leaves its parent's folders alone.
    for (const auto& [maker, folder] : made_) {
      std::error_code ec;
      if (maker == ::getpid()) fs::remove_all(folder, ec);
    }
  }

  // The folder of this process inside `base` with a separator at its end; empty when it
  // cannot be made.
  const std::string& in(const fs::path& base) {
    if (asked_ && base == base_) return current_;
    asked_ = true;
    base_ = base;
    current_ = base.native();
    if (!current_.empty() && current_.back() != fs::path::preferred_separator)
      current_.push_back(fs::path::preferred_separator);
    current_ += "tessaly-XXXXXX";
    // mkdtemp gives the folder the user's permissions alone (0700).
    if (::mkdtemp(current_.data()) == nullptr) {
      current_.clear();
    } else {
      made_.emplace_back(::getpid(), current_);
      current_.push_back(fs::path::preferred_separator);
    }
    return current_;
  }

  void forget() { asked_ = false; }

 private:
  bool asked_ = false;
  fs::path base_;
  std::string current_;
  std::vector<std::pair<pid_t, std::string>> made_;
};

PrivateFolders& privateFolders() {
  static PrivateFolders folders;
  return folders;
}

}  // namespace

const fs::path& tempFolder() {
  if (!tempOverride().empty()) return tempOverride();
  // The system's, looked up once: every style sample asks for it.
  static const fs::path system = [] {
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : p;
  }();
  return system;
}

void setTempFolder(fs::path folder) {
  tempOverride() = std::move(folder);
  privateFolders().forget();
}

TempNames::TempNames(uint32_t names)
    : names_(names), counter_(static_cast<uint32_t>(std::random_device{}()) % names) {}

std::string TempNames::next(const fs::path& folder) {
  std::string path = folder.native();
  if (!path.empty() && path.back() != fs::path::preferred_separator)
    path.push_back(fs::path::preferred_separator);
  const size_t base = path.size();
  // Each name is looked at once at most: when none is free the call fails.
  for (uint32_t tried = 0; tried < names_; ++tried) {
    counter_ = (counter_ + 1) % names_;
    char name[16];
    std::snprintf(name, sizeof name, "rad%05X.tmp", static_cast<unsigned>(counter_));
    path.resize(base);
    path += name;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 || given_.contains(name)) continue;
    given_.insert(name);
    return name;
  }
  throw Error(kErrPathFileAccess, "No temporary file name is free in " + folder.string());
}

std::string tempFileName() {
  static TempNames names(0x100000);
  return names.next(tempFolder());
}

std::string privateTempPath(std::string_view extension) {
  // Names in the private folders are never given twice: past 0xFFFFF they grow a digit.
  static uint64_t counter = 0;
  const std::string& folder = privateFolders().in(tempFolder());
  std::string path;
  if (folder.empty()) {
    path = (tempFolder() / tempFileName()).string();
  } else {
    char name[32];
    std::snprintf(name, sizeof name, "rad%05llX.tmp", static_cast<unsigned long long>(++counter));
    path.reserve(folder.size() + std::strlen(name) + extension.size());
    path += folder;
    path += name;
  }
  path += extension;
  return path;
}

void deleteFile(std::string_view path) {
  // The common case, a file named exactly, in one look; a folder, a missing file or a name
  // in another case take the way below.
  if (!path.empty() && ::unlink(nativePath(path).c_str()) == 0) return;
  const Resolved r = resolveWithStatus(path);
  if (!fs::is_regular_file(r.status)) platform::raise(err::kFileNotFound);
  std::error_code ec;
  if (!fs::remove(r.path, ec) || ec) throw Error(kErrPermissionDenied, "Permission denied");
}

fs::path linkTarget(std::string_view path) {
  const fs::path p = resolvePath(path);
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
  const fs::path target = fs::canonical(p, ec);
  return ec ? p : target;
}

void copyModeAndOwner(std::string_view from, std::string_view to) {
  struct stat old {};
  if (::stat(resolvePath(from).c_str(), &old) != 0) platform::raise(err::kFileNotFound);
  const fs::path p = resolvePath(to);
  if (::chmod(p.c_str(), old.st_mode & 07777) != 0)
    throw Error(kErrPathFileAccess, "Path/File access error");
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::chown(p.c_str(), old.st_uid, old.st_gid) != 0) {
    // Not the process's to give: the file keeps the process's owner, with the mode above.
  }
}

void renameFile(std::string_view from, std::string_view to) {
  const fs::path source = resolvePath(from);
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) platform::raise(err::kFileNotFound);
  fs::rename(source, resolvePath(to), ec);
  if (ec) throw Error(kErrPathFileAccess, "Path/File access error");
}

bool isReadOnly(std::string_view path) {
  ReadOnlyLooks& looks = readOnlyLooks();
  if (looks.held > 0)
    if (const auto it = looks.byPath.find(std::string(path)); it != looks.byPath.end())
      return it->second;
  const Resolved r = resolveWithStatus(path);
  if (!fs::exists(r.status)) platform::raise(err::kFileNotFound);
  const bool readOnly = (r.status.permissions() & fs::perms::owner_write) == fs::perms::none;
  if (looks.held > 0) looks.byPath.emplace(path, readOnly);
  return readOnly;
}

ReadOnlyLooksHeld::ReadOnlyLooksHeld() {
  ++readOnlyLooks().held;
}

ReadOnlyLooksHeld::~ReadOnlyLooksHeld() {
  ReadOnlyLooks& looks = readOnlyLooks();
  if (--looks.held == 0) looks.byPath.clear();
}

void setReadOnly(std::string_view path, bool readOnly) {
  // Another spelling of the path may be held as well: every look is forgotten.
  readOnlyLooks().byPath.clear();
  const fs::path p = resolvePath(path);
  std::error_code ec;
  if (!fs::exists(p, ec)) platform::raise(err::kFileNotFound);
  if (readOnly)
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
  else
    fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
  if (ec) throw Error(kErrPermissionDenied, "Permission denied");
}

namespace {

std::vector<FindEntry> listing(std::string_view pattern, bool kindsOnly) {
  const fs::path native = nativePath(pattern);
  const std::string wildcards = native.filename().string();
  std::error_code ec;
  if (!hasWildcard(wildcards)) {
    auto found = findNoCase(pattern);
    if (!found) return {};
    int32_t attributes = attributesOf(fs::directory_entry(*found, ec));
    if (kindsOnly) attributes = kindOf(attributes);
    return {{found->filename().string(), attributes}};
  }
  const fs::path folder = resolvePath(native.parent_path().string());
  const fs::path listed = folder.empty() ? fs::path(".") : folder;
  // One look at each entry at most, relative to the open folder (a scan of a large tree lists
  // every folder): the entry itself, and its target's when it is a link.
  DIR* dir = ::opendir(listed.c_str());
  if (!dir) return {};
  const int fd = ::dirfd(dir);
  std::vector<FindEntry> out;
  for (const char* dots : {".", ".."})
    if (wildcardMatch(wildcards, dots)) out.push_back({dots, kAttrDirectory});
  const size_t named = out.size();
  while (const dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !wildcardMatch(wildcards, name)) continue;
    out.push_back({std::move(name), kindsOnly ? kindAt(fd, *e) : attributesAt(fd, e->d_name)});
  }
  ::closedir(dir);
  std::sort(out.begin() + named, out.end(), [](const FindEntry& a, const FindEntry& b) {
    const ILess less;
    if (less(a.name, b.name)) return true;
    if (less(b.name, a.name)) return false;
    return a.name < b.name;
  });
  return out;
}

}  // namespace

std::vector<FindEntry> findFiles(std::string_view pattern) {
  return listing(pattern, false);
}

std::vector<FindEntry> findFileKinds(std::string_view pattern) {
  return listing(pattern, true);
}

uint64_t listingLooks() {
  return entryLooks().load(std::memory_order_relaxed);
}

std::string currentFolder() {
  return fs::current_path().string();
}

void setCurrentFolder(std::string_view path) {
  const fs::path p = resolvePath(path);
  std::error_code ec;
  if (!fs::is_directory(p, ec)) throw Error(kErrPathNotFound, "Path not found");
  fs::current_path(p, ec);
  if (ec) throw Error(kErrPathNotFound, "Path not found");
}

namespace {
class FileSystemObject final : public Object {
 public:
  std::string className() const override { return "FileSystemObject"; }
};
}  // namespace

void registerFileSystemObject() {
  registerClass(kFileSystemObjectProgId, [] { return std::make_shared<FileSystemObject>(); });
}

}  // namespace platform::os
