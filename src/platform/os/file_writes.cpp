// The writer of users' files: one file replaced in one step (FileReplacement), a table's files
// replaced together under a journal (FileSetReplacement), and the recovery an open runs first
// (settleWrites).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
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

}  // namespace platform::os
