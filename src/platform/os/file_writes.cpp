// The writer of users' files: one file replaced in one step (FileReplacement), a table's files
// replaced together under a journal (FileSetReplacement), the recovery an open runs first
// (settleWrites) and the lock that keeps readers and writers of a folder's tables apart.
//
// What it promises.
//
// Where it writes. A write resolves the folder its files really live in once (the file's links
// followed as below, a link to a folder on the path by the system) and opens that folder; every
// later step (its temporaries, its journal, its renames, its removals) goes through that open
// folder by name, never again through the path. A folder renamed or swapped, or a link
// changed, after that moment cannot redirect a write: the write lands in the files it resolved,
// wherever their folder went, or is refused. The lock of a set is held on that same real folder,
// so every path to the same files (the folder, a link to it, a folder of links to its files)
// meets the same lock. A writer names the files of its set to it by their names in the folder
// it opened (the old files it replaces or drops as the set found them there), never by a path
// looked up again.
//
// The recovery opens the folder of the journal once and works through it alone: the journal's
// checks and read, the set's links followed from there, the renames (renameat between the open
// private folder and the open target folder) and every removal; a private folder found in
// another folder is listed, and its pointer to its journal read and followed, through that
// folder opened once. A writer that holds a lock runs the recovery through the locked folder. A
// reader that takes a path (GDAL) is given one the system resolves through the locked folder's
// descriptor (pathThroughFolder), never the path's text again.
//
// The recovery acts on a journal only when it is the process owner's (or root's), whole (its
// private folder and its first file named) and naming nothing but the files of its own set (the
// first file's stem with the extensions of a table's files) and its writer's private folders;
// any other journal is left as it is and reported.
//
// Files it touches. A write touches the files it was given, each through a link only when the
// link may be followed (below), its own temporaries ("." + the file's name + ".~w" + six
// characters) and its journal (".<first file>.~journal", or ".<first file>.~journal<uid>" when
// another user's entry holds that name) in the real folder. The recovery touches only what a
// journal beside the file being opened (or beside the file its link leads to) names, in that
// folder and in folders named relative to it; it never acts on a journal or a temporary that is
// not the process owner's, and never removes a private folder whose journal still stands.
//
// How it follows links. As the system does: a link's text is read from the open folder that
// holds the link and a relative one is opened from that folder (never joined to the path as
// written and normalised, which would lead elsewhere when a folder on the path is itself a
// link).
//
// Whose links it follows. A link is followed when it is the process owner's or root's, or its
// owner's in a folder of his no one else may write under folders no one else may change (each
// its owner's or root's, and not writable by others unless sticky), and when it leads to an
// existing file the process may write. A link that leads nowhere, another user's link in a folder others may write, or
// an entry that is not a file (a folder, a FIFO) is refused, naming it; a new file is never
// made through a link.
//
// What a crash leaves. A set commit writes the new files into a private folder (0700) in the
// real folder, then a journal there that names them by their names in that folder (a file in
// another folder, by that folder relative to it), then renames them into place, the first file
// (a table's .tab) last, then removes the journal and the private folder.
//   - before the journal: the old files, whole; the private folder is a leftover the next open
//     removes;
//   - after the journal: the next open of the first file by any path, wherever its folders were
//     moved or copied to together, finishes the set beside the real files (every file still
//     staged goes into place, the first file last) or, when the new set can no longer be made
//     whole, leaves the old one; a copy's open finishes the copy's set, never the original's;
//   - a rename the file system refuses stops the finish before the first file: the old first
//     file stays, the journal stays for the next open, and the caller is told which file is in
//     the way and whose it is. Before any rename, every file in the way is looked at, so that
//     a commit either writes nothing and fails, or writes and succeeds.
// A FileReplacement leaves the old content or the new one.
//
// Modes. A file new to a set takes the mode of the set's first file, or of the file named as
// the set's source (a copy); a file replaced keeps its mode and owner.
//
// Waits. A lock is taken only on an entry that is the process owner's; every wait for a lock
// is bounded (lockWait()), after which the caller is told.
//
// What remains possible for another user, and why it is accepted. A user who may read a folder
// may take a shared lock on it and hold it: writers wait lockWait() and refuse, naming the
// folder (a refusal, never a lost or mixed write; the same holds for any reader the system
// lets lock). In a folder others may write (a group folder, a sticky one), another user may
// swap a folder or a link before a write resolves it: the write then goes where the user's own
// path led at that moment, through links the rule above allows, and never into a file she may
// not write. A name another user plants where a journal would go holds the shared name only:
// the user's journal takes her own name beside it. Temporary and private folder names are
// unpredictable, and each is made new and exclusively, never through a link.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/os/files.h"

namespace platform::os {
namespace fs = std::filesystem;

namespace {

WriteStepHook& writeStepHook() {
  static WriteStepHook hook = nullptr;
  return hook;
}

void writeStep(std::string_view name) {
  if (WriteStepHook hook = writeStepHook()) hook(name);
}

std::chrono::milliseconds& lockWaitSetting() {
  static std::chrono::milliseconds wait{5000};
  return wait;
}

constexpr std::string_view kTempMark = ".~w";
constexpr size_t kTempSuffix = 6;
constexpr std::string_view kJournalMark = ".~journal";
// Version 3 stands in the set's real folder and names files by their names in it, and files of
// other folders by their folder relative to it; version 2 named files relative to the first
// file's folder as named; version 1 named them by absolute paths and is read for the files of
// the first file's own folder alone.
constexpr std::string_view kJournalHead = "tessaly write journal 3\n";
constexpr std::string_view kJournalHeadV2 = "tessaly write journal 2\n";
constexpr std::string_view kJournalHeadV1 = "tessaly write journal 1\n";
// In a private folder made in another folder than the journal's: where the journal stands,
// relative to that other folder (an absolute path in older ones).
constexpr std::string_view kJournalPointer = "journal-at";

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

// The journal names of a set whose first file is `first`: the shared one, and the process
// owner's own, used when another user's entry holds the shared name.
fs::path journalOf(const fs::path& first) {
  return first.parent_path() / ("." + first.filename().string() + std::string(kJournalMark));
}

fs::path ownJournalOf(const fs::path& first) {
  return journalOf(first).string() + std::to_string(::geteuid());
}

fs::path folderOf(const fs::path& file) {
  return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// "user NAME" (or "user UID" without a name) for messages.
std::string ownerName(uid_t uid) {
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buffer[1024];
  if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found)
    return "user " + std::string(found->pw_name);
  return "user " + std::to_string(uid);
}

// The system's reason for an error number, as a sentence.
std::string reasonOf(int error, const fs::path& file) {
  return std::string(std::strerror(error)) + ": " + file.string() + ".";
}

bool gDurable = true;

// Flushes an open file to disk when writes are durable; 0, or -1 with errno.
int syncFile(int fd) { return gDurable ? ::fsync(fd) : 0; }

[[noreturn]] void refusedFolder(int error, const fs::path& folder) {
  if (error == EACCES || error == EPERM || error == EROFS)
    throw Error(kErrPermissionDenied, "Permission denied: " + folder.string());
  throw Error(kErrPathFileAccess, "Path/File access error: " + folder.string());
}

[[noreturn]] void failedWrite(int error, const fs::path& file) {
  if (error == ENOSPC || error == EFBIG || error == EDQUOT || error == EIO)
    throw Error(kErrDeviceIO, "Device I/O error: " + reasonOf(error, file));
  throw Error(kErrPathFileAccess, "Path/File access error: " + reasonOf(error, file));
}

// The same with the system's reason and the file: what a set writer's caller passes on.
[[noreturn]] void failedSetWrite(int error, const fs::path& file) {
  const bool device = error == ENOSPC || error == EFBIG || error == EDQUOT || error == EIO;
  throw Error(device ? kErrDeviceIO : kErrPathFileAccess, reasonOf(error, file));
}

// Reads the open file `fd` whole and closes it; the system's reason, naming `shown`, when it
// cannot be read.
std::string readWhole(int fd, const fs::path& shown) {
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) bytes.append(buffer, static_cast<size_t>(n));
  const int error = n < 0 ? errno : 0;
  ::close(fd);
  if (error) failedSetWrite(error, shown);
  return bytes;
}

// Gives an open file the mode and owner of the file it replaces (the owner where the process
// may give it, else the group where it may).
void takeModeAndOwner(int fd, const struct stat& old, const fs::path& file) {
  if (::fchmod(fd, old.st_mode & 07777) != 0) failedSetWrite(errno, file);
  if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1),
                                                            old.st_gid) != 0) {
    // Not the process's to give: the file keeps the process's owner, with the mode above.
  }
}

// Makes a temporary file for `base` in the open folder `folderFd` (shown as `folder`), new and
// exclusively, locked while it lives; its name there in `name`.
int createTempFileAt(int folderFd, const fs::path& folder, const std::string& base, mode_t mode,
                     std::string& name) {
  for (int tried = 0; tried < 100; ++tried) {
    name = tempNameOf(base);
    const int fd = ::openat(folderFd, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) refusedFolder(errno, folder);
  }
  throw Error(kErrPathFileAccess, "No temporary file name is free in " + folder.string());
}

// Makes a private folder (0700) for `base` in the open folder `folderFd` (shown as `folder`),
// locked while it lives; its descriptor, its name there in `name`.
int createTempFolderAt(int folderFd, const fs::path& folder, const std::string& base,
                       std::string& name) {
  for (int tried = 0; tried < 100; ++tried) {
    name = tempNameOf(base);
    if (::mkdirat(folderFd, name.c_str(), 0700) == 0) {
      const int fd =
          ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) {
        const int error = errno;
        ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
        refusedFolder(error, folder);
      }
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) refusedFolder(errno, folder);
  }
  throw Error(kErrPathFileAccess, "No temporary name is free in " + folder.string());
}

// Removes the private folder `name` of the open folder `folderFd`, with the files it holds.
void removeTempFolderAt(int folderFd, const std::string& name) {
  const int fd =
      ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    std::vector<std::string> names;
    const int listed = ::dup(fd);
    if (DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
      while (const dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          names.emplace_back(e->d_name);
      ::closedir(dir);
    } else if (listed >= 0) {
      ::close(listed);
    }
    for (const std::string& n : names) ::unlinkat(fd, n.c_str(), 0);
    ::close(fd);
  }
  ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
}

// Opens a folder for the steps that work through it; -1 with errno.
int openFolder(const fs::path& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Whether two open files are one.
bool sameFile(int a, int b) {
  struct stat sa {}, sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// A path that reaches the open folder `fd` through its descriptor, so that a rename or a swap
// of any folder on `path` cannot redirect what is written there; `path` itself where the system
// has no such paths.
fs::path pathThrough(int fd, const fs::path& path) {
  static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
  return procFds ? fs::path("/proc/self/fd") / std::to_string(fd) : path;
}

// Flushes an open folder's entries to disk.
void syncFolderFd(int fd) {
  if (gDurable && fd >= 0) ::fsync(fd);
}

// Whether two paths name one folder.
bool sameFolder(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  if (a == b) return ::stat(a.c_str(), &sa) == 0;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Whether a path is an entry of the process owner's of that kind, not a link.
bool ownEntry(const fs::path& path, mode_t kind) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind &&
         st.st_uid == ::geteuid();
}

// Whether an entry of `folder` owned by `owner` may be replaced or removed by the process: in
// a folder with the sticky bit (a shared 1777 folder) only its owner, the folder's owner or
// root may.
bool mayReplaceIn(const struct stat& dir, uid_t owner) {
  const uid_t me = ::geteuid();
  return !(dir.st_mode & S_ISVTX) || owner == me || dir.st_uid == me || me == 0;
}

// Refuses an existing entry `name` of the open folder `folderFd` (`shown` naming it) the
// process may not replace: not a file, or another user's in a shared folder.
void checkInTheWayAt(int folderFd, const std::string& name, const fs::path& shown) {
  struct stat st {}, dir {};
  if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    throw Error(kErrPathFileAccess, shown.string() + " is in the way: it is not a file (it is " +
                                        ownerName(st.st_uid) + "'s).");
  if (::fstat(folderFd, &dir) == 0 && !mayReplaceIn(dir, st.st_uid))
    throw Error(kErrPathFileAccess,
                shown.string() + " is in the way: it belongs to " + ownerName(st.st_uid) + ".");
}

void appendField(std::string& out, std::string_view field) {
  out += field;
  out += '\0';
}

// The records of a journal: each a kind and its fields. Version 2: "F" a private folder of the
// first file's folder by name; "P" a file put in place: its size, its private folder's name
// (in the folder of the file the name leads to), its staged name and its name in the first
// file's folder; "D" a file dropped, by its name. Version 1 records, absolute, are given in
// that form when every path lies in `folder`; otherwise none.
std::vector<std::vector<std::string>> journalRecords(const std::string& text,
                                                     const fs::path& folder) {
  std::vector<std::vector<std::string>> records;
  const bool v1 = text.starts_with(kJournalHeadV1);
  const bool v3 = text.starts_with(kJournalHead);
  if (!v1 && !v3 && !text.starts_with(kJournalHeadV2)) return records;
  std::vector<std::string> fields;
  for (size_t at = kJournalHead.size(); at < text.size();) {
    const size_t end = text.find('\0', at);
    if (end == std::string::npos) return {};
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  const auto width = [&](const std::string& kind) -> size_t {
    if (kind == "F" || kind == "D") return 2;
    if (kind == "P") return v1 ? 4 : 5;
    if (kind == "O" && v3) return 6;
    return 0;
  };
  for (size_t i = 0; i < fields.size();) {
    const size_t w = width(fields[i]);
    if (w == 0 || i + w > fields.size()) return {};
    records.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(i),
                         fields.begin() + static_cast<std::ptrdiff_t>(i + w));
    i += w;
  }
  if (!v1) {
    // Names alone: nothing may lead out of the folder but an "O" record's folder, relative.
    for (const auto& r : records)
      for (size_t k = 1; k < r.size(); ++k) {
        if (k == 1 && (r[0] == "P" || r[0] == "O")) continue;
        if (k == 2 && r[0] == "O") {
          if (r[k].empty() || r[k].front() == '/') return {};
          continue;
        }
        if (r[k].empty() || r[k].find('/') != std::string::npos || r[k] == "." || r[k] == "..")
          return {};
      }
    return records;
  }
  const auto here = [&](const fs::path& p) { return sameFolder(folderOf(p), folder); };
  for (auto& r : records) {
    if (r[0] == "F" || r[0] == "D") {
      if (!here(r[1])) return {};
      r[1] = fs::path(r[1]).filename().string();
    } else {
      const fs::path staged(r[2]), target(r[3]);
      if (!here(target) || !here(staged.parent_path())) return {};
      r = {"P", r[1], staged.parent_path().filename().string(), staged.filename().string(),
           target.filename().string()};
    }
  }
  return records;
}

// The bytes of the regular file `name` of the open folder `folderFd`, not through a link; none
// when it cannot be read.
std::optional<std::string> readAt(int folderFd, const std::string& name) {
  const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  if (n < 0) return std::nullopt;
  return text;
}

// Whether a journal still stands as `journal` in the open folder `folderFd` and names the
// private folder `privateFolder`.
bool journalNamesAt(int folderFd, const std::string& journal, const std::string& privateFolder) {
  const std::optional<std::string> text = readAt(folderFd, journal);
  return text && text->find(std::string(1, '\0') + privateFolder + '\0') != std::string::npos;
}

// The journal the pointer in the open private folder `privateFd` names, held in the open folder
// `privateFolderOf` (the folder that holds the private folder): its folder opened (the
// descriptor owned by the caller, -1 without a pointer or when it cannot be opened) and its name
// there. The pointer is a path relative to the private folder's own folder, opened from that
// open folder (so that it leads to the same journal after the folders moved or were copied
// together, and never through the path's text again), or an absolute one an older writer gave.
struct Pointed {
  int folderFd = -1;
  std::string name;
};
Pointed pointedJournalAt(int privateFolderOf, int privateFd) {
  const std::optional<std::string> text = readAt(privateFd, std::string(kJournalPointer));
  if (!text) return {};
  const std::string journal = text->substr(0, text->find('\n'));
  if (journal.empty()) return {};
  const fs::path at(journal), up = at.parent_path();
  Pointed out;
  out.name = at.filename().string();
  if (out.name.empty() || out.name == "." || out.name == "..") return {};
  if (up.empty())
    out.folderFd = ::dup(privateFolderOf);
  else if (at.is_absolute())
    out.folderFd = openFolder(up);
  else
    out.folderFd = ::openat(privateFolderOf, up.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return out;
}

// Whether the private folder `name` of the open folder `folderFd` holds a pointer to a journal
// that still names it; with `journal` given, that journal's folder is handed over there (its
// descriptor owned by the caller) with the journal's name.
bool pointsToItsJournal(int folderFd, const std::string& name, Pointed* journal = nullptr) {
  const int privateFd =
      ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (privateFd < 0) return false;
  Pointed at = pointedJournalAt(folderFd, privateFd);
  ::close(privateFd);
  const bool names = at.folderFd >= 0 && journalNamesAt(at.folderFd, at.name, name);
  if (names && journal) {
    *journal = at;
  } else if (at.folderFd >= 0) {
    ::close(at.folderFd);
  }
  return names;
}

// The names of the temporaries of `bases` in the open folder `folderFd` (files and private
// folders of writers).
std::vector<std::string> temporariesAt(int folderFd, const std::vector<std::string>& bases) {
  std::vector<std::string> found;
  const int listed = ::dup(folderFd);
  DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!dir) {
    if (listed >= 0) ::close(listed);
    return found;
  }
  ::rewinddir(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.size() < 2 || name.front() != '.' || name.find(kTempMark) == std::string_view::npos)
      continue;
    for (const std::string& base : bases)
      if (isTempNameOf(name, base)) found.emplace_back(name);
  }
  ::closedir(dir);
  return found;
}

// The same for a folder by its path.
std::vector<std::string> temporariesIn(const fs::path& folder,
                                       const std::vector<std::string>& bases) {
  const int folderFd = openFolder(folder);
  if (folderFd < 0) return {};
  std::vector<std::string> found = temporariesAt(folderFd, bases);
  ::close(folderFd);
  return found;
}

// Removes the temporaries of `bases` in `folder` that are the process owner's, that no writer
// holds, and that no journal still names. The folder is opened once and each removal goes
// through it.
void removeLeftovers(const fs::path& folder, const std::vector<std::string>& bases) {
  const int folderFd = openFolder(folder);
  if (folderFd < 0) return;
  for (const std::string& name : temporariesAt(folderFd, bases)) {
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        st.st_uid != ::geteuid() || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
      continue;
    if (S_ISDIR(st.st_mode)) {
      // A private folder of a set whose journal stands elsewhere (a file of the set lives in
      // this folder, its first file in another): kept for that journal's recovery.
      if (pointsToItsJournal(folderFd, name)) continue;
    }
    const int fd =
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free) {
      writeStep("unlink");
      if (S_ISDIR(st.st_mode))
        removeTempFolderAt(folderFd, name);
      else
        ::unlinkat(folderFd, name.c_str(), 0);
    }
    ::close(fd);
  }
  ::close(folderFd);
}

// Takes a flock on fd, waiting at most lockWait(); false when it was not given.
bool lockBounded(int fd, int operation) {
  if (::flock(fd, operation | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) return false;
  writeStep("wait");
  const auto until = std::chrono::steady_clock::now() + lockWait();
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
  }
  return false;
}

// Whether `name` is a file of the set whose first file is `base`: the first file itself, or
// for a table (.tab, .mif) a file of its stem with an extension of the table's files, each in
// any letter case.
bool ofSet(std::string_view name, std::string_view base) {
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  if (name == base) return true;
  const size_t dot = base.rfind('.'), nameDot = name.rfind('.');
  if (dot == std::string_view::npos || nameDot == std::string_view::npos ||
      !same(name.substr(0, nameDot), base.substr(0, dot)))
    return false;
  const std::string_view kind = base.substr(dot + 1), ext = name.substr(nameDot + 1);
  const std::vector<std::string_view> family =
      same(kind, "tab")   ? std::vector<std::string_view>{"tab", "dat", "map", "id", "ind"}
      : same(kind, "mif") ? std::vector<std::string_view>{"mif", "mid"}
                          : std::vector<std::string_view>{};
  return std::any_of(family.begin(), family.end(),
                     [&](std::string_view e) { return same(ext, e); });
}

// Why the journal records of the set whose first file is `base` are not a whole journal of
// that set alone ("" when they are): every private folder a temporary of the first file,
// every file put or dropped a file of the set, and the first file put.
std::string notWholeOrNotItsOwn(const std::vector<std::vector<std::string>>& records,
                                const std::string& base) {
  bool folder = false, firstPut = false;
  for (const auto& r : records) {
    if (r[0] == "F") {
      if (!isTempNameOf(r[1], base)) return "names a folder that is not its own";
      folder = true;
    } else if (r[0] == "D") {
      if (!ofSet(r[1], base)) return "names " + r[1] + ", which is no file of its set";
    } else {
      const bool here = r[0] == "P";
      const std::string& privateName = here ? r[2] : r[3];
      const std::string& target = here ? r[4] : r[5];
      if (!isTempNameOf(privateName, base)) return "names a folder that is not its own";
      if (!ofSet(target, base)) return "names " + target + ", which is no file of its set";
      firstPut = firstPut || (here && target == base);
    }
  }
  if (!folder || !firstPut) return "is not whole";
  return {};
}

// Whether `path` is a link.
bool isLink(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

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

void setWritesDurable(bool durable) { gDurable = durable; }

void setWriteStepHook(WriteStepHook hook) {
  writeStepHook() = hook;
}

void reachStep(std::string_view step) {
  writeStep(step);
}

std::chrono::milliseconds lockWait() {
  return lockWaitSetting();
}

void setLockWait(std::chrono::milliseconds wait) {
  lockWaitSetting() = wait;
}

namespace {

// The real path of the open folder `fd` (as the system names it now), for messages and the
// journal's relative names; `fallback` where the system cannot say.
fs::path pathOfFolder(int fd, const fs::path& fallback) {
  char buffer[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0 || buffer[0] != '/') return fallback;
  return fs::path(std::string(buffer, static_cast<size_t>(n)));
}

// Whether another user's link in the open folder `folderFd` may be followed: that folder is
// the link owner's and no one else may write it, and every folder above it is its owner's or
// root's and may be written by no one else (or is sticky, so that no one else may rename what
// is not theirs in it). Otherwise anyone who may write a folder on the way could put a folder
// of links of his own in the path.
bool closedToOthers(int folderFd, uid_t owner) {
  int fd = ::dup(folderFd);
  for (int depth = 0; fd >= 0 && depth < 4096; ++depth) {
    struct stat st {}, up {};
    if (::fstat(fd, &st) != 0 ||
        (depth == 0 ? st.st_uid != owner || (st.st_mode & (S_IWGRP | S_IWOTH))
                    : (st.st_uid != owner && st.st_uid != 0) ||
                          ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))) ||
        ::fstatat(fd, "..", &up, 0) != 0)
      break;
    if (up.st_dev == st.st_dev && up.st_ino == st.st_ino) {
      ::close(fd);
      return true;  // the root of the file system
    }
    const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = parent;
  }
  if (fd >= 0) ::close(fd);
  return false;
}

// The entry `name` of the open folder `folderFd` as a write reaches it: its links followed as
// the system follows them (a link's text read from the folder that holds the link, and a
// relative one opened from that folder, never joined to a path as written), each only when it
// may be followed (writeTarget). The folder it ends in is opened, its descriptor owned by the
// answer; a missing first entry is a new file of `folderFd`'s folder.
struct Reached {
  int folderFd = -1;
  std::string name;
  fs::path shown;  // the path the system gives the file, for messages
  bool existed = false;
  bool linked = false;
  Reached() = default;
  Reached(const Reached&) = delete;
  Reached& operator=(const Reached&) = delete;
  Reached(Reached&& o) noexcept
      : folderFd(std::exchange(o.folderFd, -1)), name(std::move(o.name)),
        shown(std::move(o.shown)), existed(o.existed), linked(o.linked) {}
  ~Reached() {
    if (folderFd >= 0) ::close(folderFd);
  }
  // The folder's descriptor, given over to the caller.
  int release() { return std::exchange(folderFd, -1); }
};

Reached reachIn(int folderFd, const std::string& name, const fs::path& named) {
  Reached r;
  r.folderFd = ::dup(folderFd);
  if (r.folderFd < 0) failedSetWrite(errno, named);
  r.name = name;
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (r.name.empty() || r.name == "." || r.name == ".." ||
        ::fstatat(r.folderFd, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (links == 0) {
        r.shown = pathOfFolder(r.folderFd, folderOf(named)) / r.name;
        return r;  // a new file, made at its own name
      }
      throw Error(kErrPathFileAccess,
                  named.string() + " is a link that leads nowhere: it is not followed.");
    }
    r.shown = pathOfFolder(r.folderFd, folderOf(named)) / r.name;
    if (!S_ISLNK(st.st_mode)) {
      if (links > 0 && (!S_ISREG(st.st_mode) ||
                        ::faccessat(r.folderFd, r.name.c_str(), W_OK, AT_EACCESS) != 0))
        throw Error(kErrPathFileAccess, named.string() +
                                            " is a link to a file this user may not write: it "
                                            "is not followed.");
      r.existed = true;
      r.linked = links > 0;
      return r;
    }
    // Another user's link is followed only where no one else may change the folders that
    // lead to it.
    if (st.st_uid != ::geteuid() && st.st_uid != 0 && !closedToOthers(r.folderFd, st.st_uid))
      throw Error(kErrPathFileAccess, r.shown.string() + " is a link of " +
                                          ownerName(st.st_uid) + ": it is not followed.");
    char buffer[4096];
    const ssize_t n = ::readlinkat(r.folderFd, r.name.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) throw Error(kErrPathFileAccess, "Path/File access error: " + r.shown.string());
    const fs::path to(std::string(buffer, static_cast<size_t>(n)));
    const fs::path up = to.parent_path();
    int next;
    if (up.empty())
      next = ::dup(r.folderFd);
    else if (to.is_absolute())
      next = ::open(up.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    else
      next = ::openat(r.folderFd, up.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) {
      if (errno == ENOENT || errno == ENOTDIR)
        throw Error(kErrPathFileAccess,
                    named.string() + " is a link that leads nowhere: it is not followed.");
      failedSetWrite(errno, r.shown);
    }
    ::close(r.folderFd);
    r.folderFd = next;
    r.name = to.filename().string();
  }
  throw Error(kErrPathFileAccess, "Path/File access error: the links of " + named.string() +
                                      " go round in a loop");
}

// The same for a path: its folder opened as the system resolves it (links to folders on the
// way followed by the system), then its last entry as above. A folder that cannot be opened
// gives no folder: the path itself, as a new file.
Reached reachPath(const fs::path& named) {
  const int folder = openFolder(folderOf(named));
  if (folder < 0) {
    Reached r;
    r.name = named.filename().string();
    r.shown = named;
    return r;
  }
  struct Closed {
    int fd;
    ~Closed() { ::close(fd); }
  } closed{folder};
  return reachIn(folder, named.filename().string(), named);
}

// The file a write of `path`, resolved as `named`, replaces (writeTarget).
fs::path followWriteLinks(const fs::path& named) {
  return reachPath(named).shown;
}

// "device:inode:size:mtime:ctime" of a file as stat gives it.
std::string stampText(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
         std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

// Open folders the recovery works through, closed together.
struct OpenFolders {
  std::vector<int> fds;
  OpenFolders() = default;
  OpenFolders(const OpenFolders&) = delete;
  OpenFolders& operator=(const OpenFolders&) = delete;
  ~OpenFolders() {
    for (int fd : fds) ::close(fd);
  }
  int keep(int fd) {
    if (fd >= 0) fds.push_back(fd);
    return fd;
  }
};

// Whether the entry `name` of the open folder `folderFd` is the process owner's, of that kind,
// not a link.
bool ownEntryAt(int folderFd, const std::string& name, mode_t kind) {
  struct stat st {};
  return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         (st.st_mode & S_IFMT) == kind && st.st_uid == ::geteuid();
}

// The outcome of finishing a journal.
struct Finish {
  bool done = true;  // the journal may go: the set is whole, old or new
  std::string note;  // what stopped it
};

// Finishes the set a journal in the open folder `folderFd` beside `first` names, when its
// private folders are the process owner's temporaries of its first file: each file still
// staged goes into place, in the journal's order (the first file last), stopping at a rename
// the file system refuses. A set of which some files are gone both from their private folder
// and from their place is finished only when part of it was in place already; when none was,
// the old files stay. Every step goes through that open folder and the folders opened from it
// (a link of the set followed as the system follows it, an "O" record's folder opened relative
// to it): a folder renamed or swapped meanwhile cannot take a rename or a removal elsewhere.
Finish finishJournal(const std::string& text, const fs::path& first, int folderFd) {
  const fs::path folder = folderOf(first);
  const std::string base = first.filename().string();
  const auto records = journalRecords(text, folder);
  Finish out;
  if (records.empty()) {
    out.note = journalOf(first).string() + " cannot be read: it is left as it is.";
    out.done = false;
    return out;
  }
  if (const std::string why = notWholeOrNotItsOwn(records, base); !why.empty()) {
    out.note = journalOf(first).string() + " " + why + ": it is left as it is.";
    out.done = false;
    return out;
  }
  OpenFolders open;
  // A private folder by the open folder holding it and its name there.
  struct Private {
    int folderFd;
    std::string name;
  };
  std::vector<Private> folders;
  const auto notePrivate = [&](int at, const std::string& name) {
    struct stat a {};
    if (::fstat(at, &a) != 0) return;
    for (const Private& f : folders) {
      struct stat b {};
      if (f.name == name && ::fstat(f.folderFd, &b) == 0 && a.st_dev == b.st_dev &&
          a.st_ino == b.st_ino)
        return;
    }
    folders.push_back({at, name});
  };
  struct Pending {
    int stagedFd;  // the private folder holding the staged file
    std::string staged;
    int targetFd;  // the folder of the file it replaces
    std::string target;
    fs::path shown;
  };
  std::vector<Pending> pending;
  std::vector<std::string> drops;
  std::vector<int> touched{folderFd};
  bool placed = false, lost = false;
  for (const auto& r : records) {
    if (r[0] == "F") {
      if (!isTempNameOf(r[1], base) || !ownEntryAt(folderFd, r[1], S_IFDIR)) continue;
      notePrivate(folderFd, r[1]);
    } else if (r[0] == "D") {
      drops.push_back(r[1]);
    } else if (r[0] == "P" || r[0] == "O") {
      // "P": size, private folder, staged name, name here; "O": size, folder relative to
      // here, private folder there, staged name, name there.
      const bool here = r[0] == "P";
      const std::string& privateName = here ? r[2] : r[3];
      const std::string& stagedName = here ? r[3] : r[4];
      if (!isTempNameOf(privateName, base)) {
        out.done = false;
        out.note = journalOf(first).string() + " names a folder that is not its own.";
        return out;
      }
      int targetFd = -1;
      std::string targetName;
      fs::path shown;
      try {
        if (here) {
          Reached reached = reachIn(folderFd, r[4], folder / r[4]);
          targetName = reached.name;
          shown = reached.shown;
          targetFd = open.keep(reached.release());
        } else {
          targetFd = open.keep(
              ::openat(folderFd, r[2].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
          if (targetFd < 0) throw Error(kErrPathFileAccess, reasonOf(errno, folder / r[2]));
          targetName = r[5];
          shown = pathOfFolder(targetFd, folder / r[2]) / r[5];
        }
      } catch (const Error& e) {
        out.done = false;
        out.note = e.what();
        return out;
      }
      if (targetFd < 0) {
        out.done = false;
        out.note = "Path/File access error: " + shown.string();
        return out;
      }
      touched.push_back(targetFd);
      const bool privateThere = ownEntryAt(targetFd, privateName, S_IFDIR);
      const int privateFd =
          privateThere ? open.keep(::openat(targetFd, privateName.c_str(),
                                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
                       : -1;
      if (privateFd >= 0) notePrivate(targetFd, privateName);
      struct stat st {};
      if (privateFd >= 0 && ownEntryAt(privateFd, stagedName, S_IFREG)) {
        pending.push_back({privateFd, stagedName, targetFd, targetName, shown});
      } else if (::fstatat(targetFd, targetName.c_str(), &st, 0) == 0 &&
                 std::to_string(st.st_size) == r[1]) {
        placed = true;
      } else {
        lost = true;
      }
    }
  }
  if (lost && !placed) {
    for (const Private& f : folders) removeTempFolderAt(f.folderFd, f.name);
    return out;  // the old set is whole: it stays
  }
  for (const Pending& p : pending) checkInTheWayAt(p.targetFd, p.target, p.shown);
  const auto syncTouched = [&] {
    for (int fd : touched) syncFolderFd(fd);
  };
  for (const Pending& p : pending) {
    writeStep("rename");
    if (::renameat(p.stagedFd, p.staged.c_str(), p.targetFd, p.target.c_str()) != 0) {
      out.done = false;
      out.note = reasonOf(errno, p.shown);
      syncTouched();
      return out;
    }
  }
  for (const std::string& d : drops) {
    writeStep("unlink");
    ::unlinkat(folderFd, d.c_str(), 0);
  }
  syncTouched();
  for (const Private& f : folders) {
    writeStep("unlink");
    removeTempFolderAt(f.folderFd, f.name);
  }
  return out;
}

// A journal beside `first` at `journal`: finished when it is the process owner's, reported
// otherwise. Waits at most lockWait() for a writer still putting its set in place. The folder
// is opened once: the journal's checks, its read, the set's renames and the journal's removal
// all go through it.
void settleJournalIn(int folderFd, const fs::path& first, const fs::path& journal,
                     std::vector<std::string>& notes) {
  const std::string name = journal.filename().string();
  for (int tries = 0; tries < 3; ++tries) {
    struct stat named {};
    if (::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return;
    // Whose it is, before any lock: another user's entry is reported and left alone.
    if (!S_ISREG(named.st_mode) || (named.st_uid != ::geteuid() && named.st_uid != 0)) {
      notes.push_back(journal.string() + " is not this user's journal (it is " +
                      ownerName(named.st_uid) + "'s): it is left as it is.");
      return;
    }
    const int fd =
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    if (!lockBounded(fd, LOCK_EX)) {
      ::close(fd);
      notes.push_back(journal.string() + " is held by another process: it is left as it is.");
      return;
    }
    struct stat held {};
    const bool same = ::fstat(fd, &held) == 0 &&
                      ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                      held.st_ino == named.st_ino && held.st_dev == named.st_dev;
    if (!same) {
      ::close(fd);
      continue;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(n));
    Finish finish;
    try {
      finish = finishJournal(text, first, folderFd);
    } catch (const Error& e) {
      finish = {false, e.what()};
    }
    if (finish.done) {
      writeStep("unlink");
      ::unlinkat(folderFd, name.c_str(), 0);
      syncFolderFd(folderFd);
    } else {
      notes.push_back("The files of " + first.string() + " are not all in place. " +
                      finish.note);
    }
    ::close(fd);
    return;
  }
}

void settleJournal(const fs::path& first, const fs::path& journal,
                   std::vector<std::string>& notes) {
  OpenFolders open;
  const int folderFd = open.keep(openFolder(folderOf(journal)));
  if (folderFd >= 0) settleJournalIn(folderFd, first, journal, notes);
}

// The private folders of `bases` in `folder` that hold a pointer to a journal of the process
// owner's that still names them (sets whose first file is a link into this folder): those sets
// are finished first, as an open of their first file would.
// The folder is opened once; its listing, each private folder, its pointer, the journal's
// folder (opened from there) and the journal's recovery all go through descriptors, never
// through a path's text again.
void settlePointedJournals(const fs::path& folder, const std::vector<std::string>& bases,
                           std::vector<std::string>& notes) {
  OpenFolders open;
  const int folderFd = open.keep(openFolder(folder));
  if (folderFd < 0) return;
  for (const std::string& name : temporariesAt(folderFd, bases)) {
    writeStep("listed");
    if (!ownEntryAt(folderFd, name, S_IFDIR)) continue;
    Pointed at;
    if (!pointsToItsJournal(folderFd, name, &at)) continue;
    const int journalFolderFd = open.keep(at.folderFd);
    std::string first = at.name;
    const size_t mark = first.rfind(kJournalMark);
    if (first.size() < 2 || first.front() != '.' || mark == std::string::npos) continue;
    first = first.substr(1, mark - 1);
    const fs::path shown = pathOfFolder(journalFolderFd, folder);
    settleJournalIn(journalFolderFd, shown / first, shown / at.name, notes);
  }
}

}  // namespace

std::string pathThroughFolder(int folderFd, const std::string& name, const std::string& path) {
  if (folderFd < 0 || name.empty()) return path;
  const fs::path through = pathThrough(folderFd, fs::path());
  return through.empty() ? path : (through / name).string();
}

std::string pathThroughFile(int fd, const std::string& path) {
  if (fd < 0) return path;
  const fs::path through = pathThrough(fd, fs::path());
  return through.empty() ? path : through.string();
}

fs::path writeTarget(std::string_view path) {
  return followWriteLinks(resolvePath(path));
}

std::string fileStamp(std::string_view path) {
  struct stat st {};
  if (::stat(resolvePath(path).c_str(), &st) != 0) return {};
  return stampText(st);
}

FolderLock::FolderLock(std::string_view file, bool exclusive) {
  // The folder the file really lives in: its links followed as a write follows them (a link to
  // a folder on its path the system follows); a link a write may not follow locks the folder
  // that holds it.
  const fs::path named = resolvePath(file);
  name_ = named.filename().string();
  namedFd_ = openFolder(folderOf(named));
  if (namedFd_ < 0) {
    held_ = true;  // a folder that cannot be read has no lock to take
    return;
  }
  try {
    Reached r = reachIn(namedFd_, name_, named);
    folder_ = folderOf(r.shown);
    fd_ = r.release();
  } catch (const Error&) {
    fd_ = ::dup(namedFd_);
    folder_ = pathOfFolder(namedFd_, folderOf(named));
  }
  if (fd_ < 0) {
    held_ = true;
    return;
  }
  held_ = lockBounded(fd_, exclusive ? LOCK_EX : LOCK_SH);
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
  if (namedFd_ >= 0) ::close(namedFd_);
}

std::string FolderLock::stamp(const std::string& name) const {
  struct stat st {};
  if (namedFd_ < 0) return fileStamp((folder_ / name).string());
  if (::fstatat(namedFd_, name.c_str(), &st, 0) != 0) return {};
  return stampText(st);
}

FileReplacement::FileReplacement(std::string_view path) {
  Reached r = reachPath(resolvePath(path));
  target_ = r.shown;
  if (r.folderFd < 0) throw Error(kErrPathNotFound, "Path not found");
  folderFd_ = r.release();
  open();
}

FileReplacement::FileReplacement(const FolderLock& lock) {
  if (lock.namedFd() < 0) throw Error(kErrPathNotFound, "Path not found");
  Reached r = reachIn(lock.namedFd(), lock.name(), lock.folder() / lock.name());
  target_ = r.shown;
  folderFd_ = r.release();
  // The file still leads into the folder locked.
  if (lock.folderFd() >= 0 && !sameFile(lock.folderFd(), folderFd_)) {
    ::close(folderFd_);
    folderFd_ = -1;
    throw Error(kErrPathFileAccess, "The folder of " + target_.string() +
                                        " changed while it was being saved: nothing was "
                                        "written.");
  }
  open();
}

void FileReplacement::open() {
  const fs::path folder = folderOf(target_);
  try {
    const std::string name = target_.filename().string();
    struct stat old {};
    const bool existed = ::fstatat(folderFd_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && !S_ISREG(old.st_mode))
      throw Error(kErrPathFileAccess, "Path/File access error: " + target_.string());
    writeStep("create");
    fd_ = createTempFileAt(folderFd_, folder, name, existed ? old.st_mode : 0666, temp_);
    if (existed) {
      otherNames_ = old.st_nlink > 1 ? old.st_nlink - 1 : 0;
      takeModeAndOwner(fd_, old, target_);
    }
  } catch (...) {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlinkat(folderFd_, temp_.c_str(), 0);
    ::close(folderFd_);
    throw;
  }
}

FileReplacement::~FileReplacement() {
  if (!temp_.empty()) ::unlinkat(folderFd_, temp_.c_str(), 0);
  if (fd_ >= 0) ::close(fd_);
  if (folderFd_ >= 0) ::close(folderFd_);
}

std::string FileReplacement::stamp() const {
  struct stat st {};
  if (::fstatat(folderFd_, target_.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode))
    return {};
  return stampText(st);
}

std::optional<std::string> FileReplacement::current() const {
  const int fd =
      ::openat(folderFd_, target_.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    failedSetWrite(errno, target_);
  }
  return readWhole(fd, target_);
}

bool FileReplacement::readOnly() const {
  struct stat st {};
  return ::fstatat(folderFd_, target_.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         !(st.st_mode & S_IWUSR);
}

void FileReplacement::noMoreOpenThan(mode_t mode) {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) failedSetWrite(errno, target_);
  const mode_t narrowed = (st.st_mode & 07777) & ~(0777 & ~mode);
  if (narrowed != (st.st_mode & 07777) && ::fchmod(fd_, narrowed) != 0)
    failedSetWrite(errno, target_);
}

void FileReplacement::write(std::string_view bytes) {
  writeStep("write");
  if (fd_ < 0 || !writeAll(fd_, bytes)) failedWrite(errno, target_);
}

void FileReplacement::commit() {
  writeStep("sync");
  if (fd_ < 0 || syncFile(fd_) != 0) failedWrite(errno, target_);
  writeStep("rename");
  if (::renameat(folderFd_, temp_.c_str(), folderFd_, target_.filename().c_str()) != 0)
    failedWrite(errno, target_);
  temp_.clear();
  const int fd = std::exchange(fd_, -1);
  const bool closed = ::close(fd) == 0;
  syncFolderFd(folderFd_);
  if (!closed) failedWrite(errno, target_);
}

FileSetReplacement::FileSetReplacement(std::string_view first, const FolderLock* lock)
    : first_(lock && lock->namedFd() >= 0 ? folderOf(nativePath(first)) / lock->name()
                                          : resolvePath(first)) {
  // The first file's folder as named, opened once (the lock's, when there is one); the set's
  // real folder is what the first file's name leads to from it. Every later step works
  // through these open folders, never through the path again.
  const int namedFd = lock && lock->namedFd() >= 0 ? ::dup(lock->namedFd())
                                                    : openFolder(folderOf(first_));
  if (namedFd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw Error(kErrPathNotFound, "Path not found");
    refusedFolder(errno, folderOf(first_));
  }
  std::optional<Reached> reached;
  try {
    reached.emplace(reachIn(namedFd, first_.filename().string(), first_));
  } catch (...) {
    ::close(namedFd);
    throw;
  }
  realFirst_ = reached->shown;
  realFd_ = reached->release();
  const fs::path real = folderOf(realFirst_);
  try {
    // The folder the name leads into is the folder locked.
    if (lock && lock->folderFd() >= 0 && !sameFile(lock->folderFd(), realFd_)) {
      ::close(namedFd);
      throw Error(kErrPathFileAccess, "The folder of " + first_.string() +
                                          " changed while it was being saved: nothing was "
                                          "written.");
    }
    namedFd_ = folderAt(namedFd);
    // Each file of the first file's folder named like it, resolved now: the set's renames go
    // where these lead, whatever the names lead to later.
    const fs::path named = pathOfFolder(namedFd_, folderOf(first_));
    const std::string stem = first_.stem().string();
    std::vector<std::string> names;
    const int listed = ::dup(namedFd_);
    if (DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
      while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name.size() > stem.size() && name[stem.size()] == '.' &&
            std::equal(stem.begin(), stem.end(), name.begin(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) ==
                     std::tolower(static_cast<unsigned char>(b));
            }))
          names.emplace_back(name);
      }
      ::closedir(dir);
    } else {
      if (listed >= 0) ::close(listed);
      refusedFolder(errno, named);
    }
    for (const std::string& name : names) {
      Target t{namedFd_, name, named / name, {}};
      struct stat st {};
      if (::fstatat(namedFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        try {
          Reached to = reachIn(namedFd_, name, named / name);
          const fs::path shown = to.shown;
          const std::string toName = to.name;
          t = {folderAt(to.release()), toName, shown, {}};
        } catch (const Error& e) {
          t.refused = e.what();
        }
      }
      targets_.emplace_back(name, std::move(t));
    }
    writeStep("resolved");
    writeStep("create");
    folderFd_ = createTempFolderAt(realFd_, real, realFirst_.filename().string(), privateName_);
  } catch (...) {
    for (const Other& o : others_) ::close(o.folderFd);
    ::close(realFd_);
    throw;
  }
  folder_ = pathThrough(folderFd_, real / privateName_);
}

int FileSetReplacement::folderAt(int fd) {
  if (sameFile(realFd_, fd)) {
    ::close(fd);
    return realFd_;
  }
  for (const Other& o : others_)
    if (sameFile(o.folderFd, fd)) {
      ::close(fd);
      return o.folderFd;
    }
  others_.push_back({pathOfFolder(fd, {}), fd, {}, -1});
  return fd;
}

std::string FileSetReplacement::stampOf(const std::string& name) const {
  const Target t = targetOf(name);
  struct stat st {};
  const int at = t.refused.empty()
                     ? ::fstatat(t.folderFd, t.name.c_str(), &st, AT_SYMLINK_NOFOLLOW)
                     : ::fstatat(namedFd_, name.c_str(), &st, 0);
  return at == 0 ? stampText(st) : std::string();
}

FileSetReplacement::Other& FileSetReplacement::otherOf(int folderFd) {
  for (Other& o : others_)
    if (o.folderFd == folderFd) return o;
  throw Error(kErrPathFileAccess, "Path/File access error: " + first_.string());
}

FileSetReplacement::Target FileSetReplacement::targetOf(const std::string& name) const {
  for (const auto& [n, t] : targets_)
    if (n == name) return t;
  return {namedFd_, name, folderOf(first_) / name, {}};
}

std::string FileSetReplacement::entryOf(const std::string& name) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    throw Error(kErrPathFileAccess, name + " is not a file of the folder of " + first_.string() +
                                        ".");
  for (const auto& [n, t] : targets_)
    if (n == name) return n;
  for (const auto& [n, t] : targets_)
    if (sameName(n, name)) return n;
  return name;
}

bool FileSetReplacement::holds(const std::string& name) const {
  return std::any_of(targets_.begin(), targets_.end(),
                     [&](const auto& target) { return target.first == name; });
}

std::string FileSetReplacement::refusalOf(const std::string& name) const {
  return targetOf(name).refused;
}

FileSetReplacement::~FileSetReplacement() {
  if (!committed_) {
    if (folderFd_ >= 0) removeTempFolderAt(realFd_, privateName_);
    for (const Other& o : others_)
      if (o.fd >= 0) removeTempFolderAt(o.folderFd, o.name);
  }
  for (const Other& o : others_) {
    if (o.fd >= 0) ::close(o.fd);
    ::close(o.folderFd);
  }
  if (folderFd_ >= 0) ::close(folderFd_);
  ::close(realFd_);
}

void FileSetReplacement::put(const std::string& staged, const std::string& name) {
  const std::string named = entryOf(name);
  Put p{staged, named, {}, -1, -1, {}};
  // The first file goes in last.
  if (named == first_.filename() || puts_.empty() || puts_.back().named != first_.filename())
    puts_.push_back(std::move(p));
  else
    puts_.insert(std::prev(puts_.end()), std::move(p));
}

void FileSetReplacement::drop(const std::string& name) { drops_.push_back(entryOf(name)); }

void FileSetReplacement::takeModeOf(std::string_view source) {
  modeSource_ = resolvePath(source);
}

void FileSetReplacement::commit() {
  const std::string base = realFirst_.filename().string();
  const fs::path real = folderOf(realFirst_);
  // The mode a file new to the set takes: the set's first file's, else its source's.
  struct stat modeFrom {};
  bool haveMode = ::fstatat(realFd_, base.c_str(), &modeFrom, AT_SYMLINK_NOFOLLOW) == 0 &&
                  S_ISREG(modeFrom.st_mode);
  if (!haveMode && !modeSource_.empty())
    haveMode = ::stat(modeSource_.c_str(), &modeFrom) == 0 && S_ISREG(modeFrom.st_mode);
  // Each target as the names led at construction (through the links that may be followed),
  // and nothing in the way of a rename: a commit refused here has written nothing.
  for (Put& p : puts_) {
    const Target t = targetOf(p.named);
    if (!t.refused.empty()) throw Error(kErrPathFileAccess, t.refused);
    p.target = t.shown;
    p.targetName = t.name;
    p.folderFd = t.folderFd;
    checkInTheWayAt(p.folderFd, p.targetName, p.target);
  }
  // Files the new set lacks: the file a name leads to (in the real folder, named in the
  // journal), and the link itself when the name is a link.
  struct Drop {
    int folderFd;
    std::string name;
    bool journaled;
  };
  std::vector<Drop> drops;
  for (const std::string& name : drops_) {
    const Target t = targetOf(name);
    struct stat st {}, dir {};
    // Another user's file the process may not remove is no part of the new set: it stays.
    if (::fstatat(namedFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        (::fstat(namedFd_, &dir) == 0 && !mayReplaceIn(dir, st.st_uid)))
      continue;
    if (!t.refused.empty()) {
      drops.push_back({namedFd_, name, false});  // a link not followed: it alone goes
      continue;
    }
    drops.push_back({t.folderFd, t.name, t.folderFd == realFd_});
    if (t.folderFd != namedFd_ || t.name != name) drops.push_back({namedFd_, name, false});
  }
  // Each new file in a private folder of its target's folder, with the old file's mode and
  // owner (a new file's with the mode above), flushed.
  std::vector<std::string> sizes;
  const fs::path journalAt = fs::absolute(real / ("." + base + std::string(kJournalMark)));
  for (Put& p : puts_) {
    struct stat old {};
    const bool existed =
        ::fstatat(p.folderFd, p.targetName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode);
    p.stagedFolderFd = folderFd_;
    if (p.folderFd != realFd_) {
      // Another folder: the new file is copied to a private folder there, so that its rename
      // stays within one file system.
      Other& o = otherOf(p.folderFd);
      if (o.fd < 0) {
        writeStep("create");
        o.fd = createTempFolderAt(o.folderFd, o.folder, base, o.name);
        // Where the journal will stand, relative to this folder, so that an open of the files
        // here keeps the private folder wherever the two folders go together.
        fs::path pointer =
            journalAt.lexically_relative(fs::absolute(o.folder).lexically_normal());
        if (pointer.empty()) pointer = journalAt;
        const int fd = ::openat(o.fd, std::string(kJournalPointer).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) failedSetWrite(errno, o.folder);
        const bool written = writeAll(fd, pointer.string() + "\n");
        const int error = errno;
        ::close(fd);
        if (!written) failedSetWrite(error, o.folder);
      }
      const int in = ::openat(folderFd_, p.staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (in < 0) failedSetWrite(errno, p.target);
      const std::string bytes = readWhole(in, p.target);
      const int fd = ::openat(o.fd, p.staged.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) failedSetWrite(errno, p.target);
      writeStep("write");
      const bool written = writeAll(fd, bytes);
      const int error = errno;
      ::close(fd);
      if (!written) failedSetWrite(error, p.target);
      p.stagedFolderFd = o.fd;
    }
    const int fd = ::openat(p.stagedFolderFd, p.staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) failedSetWrite(errno, p.target);
    struct stat now {};
    try {
      if (existed) {
        takeModeAndOwner(fd, old, p.target);
      } else if (haveMode && ::fchmod(fd, modeFrom.st_mode & 07777) != 0) {
        failedSetWrite(errno, p.target);
      }
      writeStep("sync");
      if (syncFile(fd) != 0 || ::fstat(fd, &now) != 0) failedSetWrite(errno, p.target);
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    sizes.push_back(std::to_string(now.st_size));
  }
  writeStep("sync");
  syncFolderFd(folderFd_);
  for (const Other& o : others_) {
    if (o.fd < 0) continue;
    writeStep("sync");
    syncFolderFd(o.fd);
  }
  std::string journal(kJournalHead);
  appendField(journal, "F");
  appendField(journal, privateName_);
  for (size_t i = 0; i < puts_.size(); ++i) {
    const Put& p = puts_[i];
    if (p.folderFd == realFd_) {
      appendField(journal, "P");
      appendField(journal, sizes[i]);
      appendField(journal, privateName_);
    } else {
      const Other& o = otherOf(p.folderFd);
      const fs::path relative = fs::absolute(o.folder).lexically_normal().lexically_relative(
          fs::absolute(real).lexically_normal());
      if (relative.empty() || relative.is_absolute())
        failedSetWrite(EXDEV, p.target);  // a folder the journal cannot name from here
      appendField(journal, "O");
      appendField(journal, sizes[i]);
      appendField(journal, relative.string());
      appendField(journal, o.name);
    }
    appendField(journal, p.staged);
    appendField(journal, p.targetName);
  }
  for (const Drop& d : drops)
    if (d.journaled) {
      appendField(journal, "D");
      appendField(journal, d.name);
    }

  // The files as they were read, looked at under the lock just before anything is put in place.
  if (check_) check_();

  // The journal: written whole in the private folder, then put beside the first file in the
  // real folder (at the user's own name when another user's entry holds the shared one).
  const char* const written = "journal";
  const int jfd =
      ::openat(folderFd_, written, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (jfd < 0) failedSetWrite(errno, folder_ / written);
  struct JournalFd {
    int fd;
    ~JournalFd() { ::close(fd); }
  } held{jfd};
  ::flock(jfd, LOCK_EX | LOCK_NB);
  writeStep("write");
  if (!writeAll(jfd, journal)) failedSetWrite(errno, realFirst_);
  writeStep("sync");
  if (syncFile(jfd) != 0) failedSetWrite(errno, realFirst_);
  std::string published = journalOf(realFirst_).filename().string();
  struct stat there {};
  if (::fstatat(realFd_, published.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      (there.st_uid != ::geteuid() || !S_ISREG(there.st_mode)))
    published = ownJournalOf(realFirst_).filename().string();
  checkInTheWayAt(realFd_, published, real / published);
  writeStep("journal");
  if (::renameat(folderFd_, written, realFd_, published.c_str()) != 0)
    failedSetWrite(errno, real / published);
  committed_ = true;
  syncFolderFd(realFd_);

  // From here the set is whole on disk: a rename refused (nothing in the way was seen above,
  // so a failing disk) stops before the first file and leaves the rest to the next open.
  for (const Put& p : puts_) {
    writeStep("rename");
    if (::renameat(p.stagedFolderFd, p.staged.c_str(), p.folderFd, p.targetName.c_str()) != 0)
      failedSetWrite(errno, p.target);
  }
  // The set is in place: what follows is tidying, whose failure is no failure of the write.
  for (const Drop& d : drops) {
    writeStep("unlink");
    ::unlinkat(d.folderFd, d.name.c_str(), 0);
  }
  syncFolderFd(realFd_);
  for (const Other& o : others_) syncFolderFd(o.folderFd);
  writeStep("unlink");
  ::unlinkat(realFd_, published.c_str(), 0);
  syncFolderFd(realFd_);
  writeStep("unlink");
  removeTempFolderAt(realFd_, privateName_);
  for (const Other& o : others_) {
    if (o.fd < 0) continue;
    writeStep("unlink");
    removeTempFolderAt(o.folderFd, o.name);
  }
}

std::vector<std::string> settleWrites(std::string_view path,
                                      const std::vector<std::string>& companions) {
  const fs::path first = resolvePath(path);
  const std::string base = first.filename().string();
  // The file the first file's name leads to: a set written through links journals beside it.
  fs::path realFirst = first;
  if (isLink(first)) {
    try {
      realFirst = writeTarget(first.string());
    } catch (const Error&) {
      // A link that is not followed: no set was written through it.
    }
  }
  const std::string realBase = realFirst.filename().string();
  std::vector<std::string> notes;
  settleJournal(first, journalOf(first), notes);
  settleJournal(first, ownJournalOf(first), notes);
  if (realFirst != first) {
    settleJournal(realFirst, journalOf(realFirst), notes);
    settleJournal(realFirst, ownJournalOf(realFirst), notes);
  }
  // The temporaries of the file and its companions, in their folders and in the folders
  // their links lead to.
  std::vector<std::pair<fs::path, std::vector<std::string>>> folders;
  const auto note = [&](const fs::path& folder, const std::string& name) {
    auto it = std::find_if(folders.begin(), folders.end(),
                           [&](const auto& f) { return f.first == folder; });
    if (it == folders.end()) {
      folders.emplace_back(folder, std::vector<std::string>{});
      it = std::prev(folders.end());
    }
    if (std::find(it->second.begin(), it->second.end(), name) == it->second.end())
      it->second.push_back(name);
  };
  // A file, and the private folders of a set, named after its first file (by either name)
  // wherever they are made.
  const auto noteWithSets = [&](const fs::path& file) {
    const fs::path folder = folderOf(file);
    note(folder, file.filename().string());
    note(folder, base);
    note(folder, realBase);
  };
  std::vector<std::string> files{std::string(path)};
  files.insert(files.end(), companions.begin(), companions.end());
  for (const std::string& f : files) {
    const fs::path named = &f == &files.front() ? first : resolvePath(f);
    noteWithSets(named);
    if (!isLink(named)) continue;
    try {
      noteWithSets(writeTarget(f));
    } catch (const Error&) {
      // A link that is not followed: nothing of it to clear.
    }
  }
  // Folders without a temporary of any of these files have nothing to finish or clear: each is
  // read once, and read again only when it has one.
  if (std::none_of(folders.begin(), folders.end(),
                   [](const auto& f) { return !temporariesIn(f.first, f.second).empty(); }))
    return notes;
  for (const auto& [folder, bases] : folders) settlePointedJournals(folder, bases, notes);
  // A journal of the process owner's that still stands keeps its private folders.
  for (const fs::path& f : {first, realFirst})
    if (ownEntry(journalOf(f), S_IFREG) || ownEntry(ownJournalOf(f), S_IFREG)) return notes;
  for (const auto& [folder, bases] : folders) removeLeftovers(folder, bases);
  return notes;
}

}  // namespace platform::os
