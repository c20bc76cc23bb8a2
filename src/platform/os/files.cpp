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

// The name in `folder` equal to `name` as sameName compares them (the first in name order when
// several match).
std::optional<fs::path> matchNoCase(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  std::optional<std::string> best;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (sameName(entry, name) && (!best || entry < *best)) best = std::move(entry);
  }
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

// ---------------------------------------------------------------------------------------------
// Writing over users' files.

namespace {

WriteStepHook& writeStepHook() {
  static WriteStepHook hook = nullptr;
  return hook;
}

void writeStep(std::string_view name) {
  if (WriteStepHook hook = writeStepHook()) hook(name);
}

constexpr std::string_view kTempMark = ".~w";
constexpr size_t kTempSuffix = 6;
constexpr std::string_view kJournalMark = ".~journal";
constexpr std::string_view kJournalHead = "tessaly write journal 1\n";

// Six characters no one can guess, as mkstemp gives them.
std::string unpredictableSuffix() {
  static constexpr char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  std::string out;
  for (size_t i = 0; i < kTempSuffix; ++i) out += kChars[device() % (sizeof kChars - 1)];
  return out;
}

// The name of a temporary for the file called `base`: "." + base + ".~w" and the suffix.
std::string tempNameOf(const std::string& base) {
  return "." + base + std::string(kTempMark) + unpredictableSuffix();
}

// Whether `entry` is a name tempNameOf gives for `base`.
bool isTempNameOf(std::string_view entry, std::string_view base) {
  const size_t head = 1 + base.size() + kTempMark.size();
  if (entry.size() != head + kTempSuffix || entry.front() != '.' ||
      entry.substr(1, base.size()) != base || entry.substr(1 + base.size(), kTempMark.size()) !=
                                                  kTempMark)
    return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(head), entry.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

fs::path journalOf(const fs::path& first) {
  return first.parent_path() / ("." + first.filename().string() + std::string(kJournalMark));
}

fs::path folderOf(const fs::path& file) {
  return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// Flushes a folder's entries to disk.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Flushes each folder once.
void syncFolders(std::vector<fs::path> folders) {
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const fs::path& f : folders) syncFolder(f);
}

[[noreturn]] void refusedFolder(int error, const fs::path& folder) {
  if (error == EACCES || error == EPERM || error == EROFS)
    throw Error(kErrPermissionDenied, "Permission denied: " + folder.string());
  throw Error(kErrPathFileAccess, "Path/File access error: " + folder.string());
}

[[noreturn]] void failedWrite(int error) {
  if (error == ENOSPC || error == EFBIG || error == EDQUOT || error == EIO)
    throw Error(kErrDeviceIO, "Device I/O error");
  throw Error(kErrPathFileAccess, "Path/File access error");
}

// Gives an open file the mode and owner of the file it replaces (the owner where the process
// may give it, else the group where it may).
void takeModeAndOwner(int fd, const struct stat& old) {
  if (::fchmod(fd, old.st_mode & 07777) != 0) failedWrite(errno);
  if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1),
                                                            old.st_gid) != 0) {
    // Not the process's to give: the file keeps the process's owner, with the mode above.
  }
}

// Makes a temporary file for `base` in `folder`, new and exclusively, locked while it lives.
int createTempFile(const fs::path& folder, const std::string& base, mode_t mode,
                   std::string& path) {
  for (int tried = 0; tried < 100; ++tried) {
    path = (folder / tempNameOf(base)).string();
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) refusedFolder(errno, folder);
  }
  throw Error(kErrPathFileAccess, "No temporary file name is free in " + folder.string());
}

// Makes a private folder (0700) for `base` in `folder`, locked while it lives; its descriptor.
int createTempFolder(const fs::path& folder, const std::string& base, fs::path& path) {
  for (int tried = 0; tried < 100; ++tried) {
    path = folder / tempNameOf(base);
    if (::mkdir(path.c_str(), 0700) == 0) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) {
        ::rmdir(path.c_str());
        refusedFolder(errno, folder);
      }
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) refusedFolder(errno, folder);
  }
  throw Error(kErrPathFileAccess, "No temporary name is free in " + folder.string());
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Whether two paths name one folder.
bool sameFolder(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Whether a path is an entry of the process owner's of that kind, not a link.
bool ownEntry(const fs::path& path, mode_t kind) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind &&
         st.st_uid == ::geteuid();
}

void appendField(std::string& out, std::string_view field) {
  out += field;
  out += '\0';
}

// The records of a journal: each a kind ("F" a private folder, "P" a file put in place with its
// size, its staged path and its target, "D" a file dropped) and its fields.
std::vector<std::vector<std::string>> journalRecords(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  if (!text.starts_with(kJournalHead)) return records;
  std::vector<std::string> fields;
  for (size_t at = kJournalHead.size(); at < text.size();) {
    const size_t end = text.find('\0', at);
    if (end == std::string::npos) return {};
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (size_t i = 0; i < fields.size();) {
    const size_t width = fields[i] == "F" || fields[i] == "D" ? 2 : fields[i] == "P" ? 4 : 0;
    if (width == 0 || i + width > fields.size()) return {};
    records.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(i),
                         fields.begin() + static_cast<std::ptrdiff_t>(i + width));
    i += width;
  }
  return records;
}

// Finishes the replacement a journal names, when its private folders are the process owner's
// temporaries of `base`: each file still staged goes into place. A set of which some files are
// gone both from their folder and from their place is finished only when none of it was in
// place yet; then the old files stay.
void finishJournal(const std::string& text, const std::string& base) {
  const auto records = journalRecords(text);
  std::vector<fs::path> folders;
  for (const auto& r : records) {
    if (r[0] != "F") continue;
    const fs::path f(r[1]);
    if (!f.is_absolute() || !isTempNameOf(f.filename().string(), base) || !ownEntry(f, S_IFDIR))
      return;
    folders.push_back(f);
  }
  struct Pending {
    fs::path staged, target;
  };
  std::vector<Pending> pending;
  std::vector<fs::path> drops, touched;
  bool placed = false, lost = false;
  for (const auto& r : records) {
    if (r[0] == "D") {
      drops.emplace_back(r[1]);
      touched.push_back(folderOf(drops.back()));
    }
    if (r[0] != "P") continue;
    const fs::path staged(r[2]), target(r[3]);
    if (std::find(folders.begin(), folders.end(), staged.parent_path()) == folders.end()) return;
    touched.push_back(folderOf(target));
    struct stat st {};
    if (ownEntry(staged, S_IFREG)) {
      pending.push_back({staged, target});
    } else if (::stat(target.c_str(), &st) == 0 && std::to_string(st.st_size) == r[1]) {
      placed = true;
    } else {
      lost = true;
    }
  }
  if (lost && !placed) return;  // the old set is whole: it stays
  for (const Pending& p : pending) {
    writeStep("rename");
    ::rename(p.staged.c_str(), p.target.c_str());
  }
  for (const fs::path& d : drops) {
    writeStep("unlink");
    ::unlink(d.c_str());
  }
  syncFolders(touched);
}

// Removes the temporaries of `bases` in `folder` that are the process owner's and that no
// writer holds.
void removeLeftovers(const fs::path& folder, const std::vector<std::string>& bases) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.size() < 2 || name.front() != '.' || name.find(kTempMark) == std::string_view::npos)
      continue;
    for (const std::string& base : bases)
      if (isTempNameOf(name, base)) found.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : found) {
    const fs::path path = folder / name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid() ||
        !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
      continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free) {
      std::error_code ec;
      writeStep("unlink");
      fs::remove_all(path, ec);
    }
    ::close(fd);
  }
}

}  // namespace

void setWriteStepHook(WriteStepHook hook) {
  writeStepHook() = hook;
}

fs::path writeTarget(std::string_view path) {
  fs::path p = resolvePath(path);
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) throw Error(kErrPathFileAccess, "Path/File access error: " + p.string());
    p = to.is_absolute() ? to : folderOf(p) / to;
    p = p.lexically_normal();
  }
  throw Error(kErrPathFileAccess, "Path/File access error: the links of " + std::string(path) +
                                      " go round in a loop");
}

FileReplacement::FileReplacement(std::string_view path) : target_(writeTarget(path)) {
  const fs::path folder = folderOf(target_);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw Error(kErrPathNotFound, "Path not found");
  struct stat old {};
  const bool existed = ::stat(target_.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode))
    throw Error(kErrPathFileAccess, "Path/File access error: " + target_.string());
  writeStep("create");
  fd_ = createTempFile(folder, target_.filename().string(), existed ? old.st_mode : 0666, temp_);
  if (existed) {
    otherNames_ = old.st_nlink > 1 ? old.st_nlink - 1 : 0;
    try {
      takeModeAndOwner(fd_, old);
    } catch (...) {
      ::close(fd_);
      ::unlink(temp_.c_str());
      throw;
    }
  }
}

FileReplacement::~FileReplacement() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

void FileReplacement::write(std::string_view bytes) {
  writeStep("write");
  if (fd_ < 0 || !writeAll(fd_, bytes)) failedWrite(errno);
}

void FileReplacement::commit() {
  writeStep("sync");
  if (fd_ < 0 || ::fsync(fd_) != 0) failedWrite(errno);
  writeStep("rename");
  if (::rename(temp_.c_str(), target_.c_str()) != 0) failedWrite(errno);
  temp_.clear();
  const int fd = std::exchange(fd_, -1);
  const bool closed = ::close(fd) == 0;
  syncFolder(folderOf(target_));
  if (!closed) failedWrite(errno);
}

FileSetReplacement::FileSetReplacement(std::string_view first) : first_(resolvePath(first)) {
  const fs::path folder = folderOf(first_);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw Error(kErrPathNotFound, "Path not found");
  writeStep("create");
  folderFd_ = createTempFolder(folder, first_.filename().string(), folder_);
  folders_.push_back(folder_);
  folderFds_.push_back(folderFd_);
}

FileSetReplacement::~FileSetReplacement() {
  if (!committed_) {
    std::error_code ec;
    for (const fs::path& f : folders_) fs::remove_all(f, ec);
  }
  for (int fd : folderFds_) ::close(fd);
}

void FileSetReplacement::put(const std::string& name, std::string_view path) {
  puts_.push_back({(folder_ / name).string(), resolvePath(path)});
}

void FileSetReplacement::drop(std::string_view path) {
  drops_.push_back(resolvePath(path));
}

void FileSetReplacement::commit() {
  const std::string base = first_.filename().string();
  // Each new file in a private folder of its target's real folder, with the old file's mode
  // and owner, flushed.
  std::string journal(kJournalHead);
  std::vector<std::string> sizes;
  for (Put& p : puts_) {
    p.target = writeTarget(p.target.string());
    const fs::path real = folderOf(p.target);
    struct stat old {};
    const bool existed = ::stat(p.target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
      throw Error(kErrPathFileAccess, "Path/File access error: " + p.target.string());
    if (!sameFolder(real, folderOf(first_))) {
      // Another folder (the file is a link into it): the new file is copied to a private
      // folder there, so that its rename stays within one file system.
      fs::path other;
      auto it = std::find_if(folders_.begin(), folders_.end(),
                             [&](const fs::path& f) { return sameFolder(f.parent_path(), real); });
      if (it != folders_.end()) {
        other = *it;
      } else {
        writeStep("create");
        folderFds_.push_back(createTempFolder(real, base, other));
        folders_.push_back(other);
      }
      std::ifstream in(p.staged, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string copy = (other / fs::path(p.staged).filename()).string();
      const int fd =
          ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) failedWrite(errno);
      writeStep("write");
      const bool written = in.good() || in.eof() ? writeAll(fd, bytes) : false;
      const int error = errno;
      ::close(fd);
      if (!written) failedWrite(error);
      p.staged = copy;
    }
    const int fd = ::open(p.staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) failedWrite(errno);
    struct stat now {};
    try {
      if (existed) takeModeAndOwner(fd, old);
      writeStep("sync");
      if (::fsync(fd) != 0 || ::fstat(fd, &now) != 0) failedWrite(errno);
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    sizes.push_back(std::to_string(now.st_size));
  }
  for (const fs::path& f : folders_) {
    writeStep("sync");
    syncFolder(f);
  }
  for (const fs::path& f : folders_) {
    appendField(journal, "F");
    appendField(journal, fs::absolute(f).lexically_normal().string());
  }
  for (size_t i = 0; i < puts_.size(); ++i) {
    appendField(journal, "P");
    appendField(journal, sizes[i]);
    appendField(journal, fs::absolute(puts_[i].staged).lexically_normal().string());
    appendField(journal, fs::absolute(puts_[i].target).lexically_normal().string());
  }
  for (const fs::path& d : drops_) {
    appendField(journal, "D");
    appendField(journal, fs::absolute(d).lexically_normal().string());
  }

  // The journal: written whole in the private folder, then put beside the first file.
  const fs::path written = folder_ / "journal";
  const int jfd =
      ::open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (jfd < 0) failedWrite(errno);
  struct JournalFd {
    int fd;
    ~JournalFd() { ::close(fd); }
  } held{jfd};
  ::flock(jfd, LOCK_EX | LOCK_NB);
  writeStep("write");
  if (!writeAll(jfd, journal)) failedWrite(errno);
  writeStep("sync");
  if (::fsync(jfd) != 0) failedWrite(errno);
  const fs::path published = journalOf(first_);
  writeStep("journal");
  if (::rename(written.c_str(), published.c_str()) != 0) failedWrite(errno);
  committed_ = true;
  syncFolder(folderOf(first_));

  // From here the set is whole on disk: what a failure leaves undone, the next settleWrites
  // finishes.
  std::vector<fs::path> touched{folderOf(first_)};
  for (const Put& p : puts_) {
    writeStep("rename");
    if (::rename(p.staged.c_str(), p.target.c_str()) != 0) failedWrite(errno);
    touched.push_back(folderOf(p.target));
  }
  for (const fs::path& d : drops_) {
    writeStep("unlink");
    if (::unlink(d.c_str()) != 0 && errno != ENOENT) failedWrite(errno);
    touched.push_back(folderOf(d));
  }
  syncFolders(touched);
  writeStep("unlink");
  ::unlink(published.c_str());
  syncFolder(folderOf(first_));
  std::error_code ec;
  for (const fs::path& f : folders_) {
    writeStep("unlink");
    fs::remove_all(f, ec);
  }
}

void settleWrites(std::string_view path, const std::vector<std::string>& companions) {
  const fs::path first = resolvePath(path);
  const std::string base = first.filename().string();
  const fs::path journal = journalOf(first);
  // A journal the process owner wrote: the set it names is finished. A writer that is still
  // putting its set in place holds the journal's lock: the look waits for it.
  for (int tries = 0; tries < 3; ++tries) {
    const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) break;
    ::flock(fd, LOCK_EX);
    struct stat held {}, named {};
    const bool same = ::fstat(fd, &held) == 0 && ::lstat(journal.c_str(), &named) == 0 &&
                      held.st_ino == named.st_ino && held.st_dev == named.st_dev;
    if (!same) {
      ::close(fd);
      continue;
    }
    if (S_ISREG(held.st_mode) && held.st_uid == ::geteuid()) {
      std::string text;
      char buffer[4096];
      for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
      finishJournal(text, base);
      writeStep("unlink");
      ::unlink(journal.c_str());
      syncFolder(folderOf(first));
    }
    ::close(fd);
    break;
  }
  // The temporaries of the file and its companions, in their folders and in the folders
  // their links lead to.
  std::vector<std::pair<fs::path, std::vector<std::string>>> folders;
  const auto note = [&](const fs::path& file) {
    const fs::path folder = folderOf(file);
    auto it = std::find_if(folders.begin(), folders.end(),
                           [&](const auto& f) { return f.first == folder; });
    if (it == folders.end()) {
      folders.emplace_back(folder, std::vector<std::string>{});
      it = std::prev(folders.end());
    }
    const std::string name = file.filename().string();
    if (std::find(it->second.begin(), it->second.end(), name) == it->second.end())
      it->second.push_back(name);
  };
  std::vector<std::string> files{std::string(path)};
  files.insert(files.end(), companions.begin(), companions.end());
  for (const std::string& f : files) {
    const fs::path named = resolvePath(f);
    note(named);
    // A set's private folders are named after its first file wherever they are made.
    if (named != first) note(named.parent_path() / base);
    try {
      const fs::path target = writeTarget(f);
      note(target);
      note(target.parent_path() / base);
    } catch (const Error&) {
      // A link that leads nowhere: nothing of it to clear.
    }
  }
  for (const auto& [folder, bases] : folders) removeLeftovers(folder, bases);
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
