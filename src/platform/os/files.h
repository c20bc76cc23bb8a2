// Files and folders as the program reaches them: file existence, text files read line by
// line and written with CR LF, the temporary folder and fresh temporary names, deleting, the
// read-only attribute, folder listings as FindFirstFile/FindNextFile give them, and the
// current folder. Paths may use "\" or "/"; a name that does not exist exactly is looked up
// without regard to case, as on the program's own file system. A missing file raises 53.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::os {

// File attributes of a listing entry.
inline constexpr int32_t kAttrReadOnly = 1;
inline constexpr int32_t kAttrDirectory = 16;
inline constexpr int32_t kAttrNormal = 128;
// A link (a reparse point): with kAttrDirectory a link to a folder, without it a link to a
// file or a link that leads nowhere.
inline constexpr int32_t kAttrReparsePoint = 1024;

// Errors of the file calls besides 53.
inline constexpr int32_t kErrDeviceIO = 57;
inline constexpr int32_t kErrInputPastEnd = 62;
inline constexpr int32_t kErrPermissionDenied = 70;
inline constexpr int32_t kErrPathFileAccess = 75;
inline constexpr int32_t kErrPathNotFound = 76;

// The native form of a path the program wrote: "\" and "/" both separate folders.
std::filesystem::path nativePath(std::string_view path);
// The existing file or folder a path names, each component that does not exist exactly
// matched without regard to case; no value when there is none.
std::optional<std::filesystem::path> findNoCase(std::string_view path);
// The native path, or the existing name that matches it without regard to case.
std::filesystem::path resolvePath(std::string_view path);
// The form of a path that tells files apart as the file system does: the file it names (a
// name that does not exist exactly matched without regard to case), made absolute, with "."
// and ".." and links resolved. Two paths name one file when their forms are equal; "" for an
// empty path.
std::string fileIdentity(std::string_view path);
// Where `part` occurs in `path` with "\" and "/" taken alike (the program's "\temp\" tests),
// or npos.
size_t findInPath(std::string_view path, std::string_view part);

// The text of a file name as the disk holds its bytes: UTF-8 as it is, other bytes taken as
// Windows-1252 (the system's code page), one character a byte ("lat\xE9" is "lat\u00e9").
std::string nameText(std::string_view bytes);
// Whether a name on the disk is the name wanted, without regard to case: by its bytes or by its
// text as nameText gives it. Every look-up of a name that does not exist exactly goes by it.
bool sameName(std::string_view onDisk, std::string_view wanted);

// True when the name holds a "*" or "?".
bool hasWildcard(std::string_view s);

// True for an existing file (not a folder).
bool FileExists(std::string_view path);

// A text file opened for reading, read as it goes: a line at a time, never the whole file.
// Lines end with CR LF or LF.
class TextReader {
 public:
  explicit TextReader(std::string_view path);  // 53 when the file is missing
  // The next line, 62 past the end. With a bound, at most that many bytes of it: the rest of
  // the line is read past and not kept (LineCut tells).
  std::string ReadLine(size_t bound = std::string::npos);
  bool AtEndOfStream() const;
  // The end of the line ReadLine gave last: "\r\n", "\n", or "" for a last line without one.
  std::string_view LineEnd() const { return lineEnd_; }
  // Whether the line ReadLine gave last was longer than its bound.
  bool LineCut() const { return cut_; }
  void Close() { in_.close(); }

 private:
  mutable std::ifstream in_;
  std::string_view lineEnd_;
  bool cut_ = false;
};

// A text file opened for writing: the old content is replaced; WriteLine ends the line with
// CR LF, Write adds the bytes alone. A write the file system refuses (a full disk) raises 57,
// at the write or at the latest at Close.
class TextWriter {
 public:
  // 76 when its folder is missing, 70 when the file cannot be written.
  explicit TextWriter(std::string_view path);
  void WriteLine(std::string_view text = {});
  void Write(std::string_view bytes);
  void Close();

 private:
  std::ofstream out_;
};

// A file opened for appending (made when missing), its descriptor never inherited by a program
// the process starts.
class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  AppendFile(AppendFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  AppendFile& operator=(AppendFile&& other) noexcept;
  ~AppendFile() { close(); }
  // False when the file cannot be opened.
  bool open(const std::filesystem::path& path);
  bool is_open() const noexcept { return fd_ >= 0; }
  // False when the bytes could not all be written.
  bool write(std::string_view bytes) noexcept;
  void close() noexcept;

 private:
  int fd_ = -1;
};

// The temporary folder (the system's unless tests set one; an empty path restores it).
const std::filesystem::path& tempFolder();
void setTempFolder(std::filesystem::path folder);
// A fresh file name ("radXXXXX.tmp", no folder), unique in the session and not present in
// the temporary folder; 75 when every such name is given or present.
std::string tempFileName();
// The search behind tempFileName over a space of `names` names ("rad" and five hex digits
// counting from a random start): each name given once, never one present in the folder, and
// 75 once every name is given or present.
class TempNames {
 public:
  explicit TempNames(uint32_t names);
  std::string next(const std::filesystem::path& folder);

 private:
  uint32_t names_;
  uint32_t counter_;
  std::set<std::string> given_;
};
// A fresh path for a short-lived file of the program (a style sample): the temporary folder's
// own folder of this process, a fresh name as tempFileName gives and `extension`. The folder is
// made on first use inside tempFolder() (readable by the user alone) and removed with what it
// holds at exit; nothing else writes there, so a counter alone keeps the names unique and no
// name costs a look at the disk. When the folder cannot be made, a tempFileName in
// tempFolder().
std::string privateTempPath(std::string_view extension);

// A path to the entry `name` of the open folder `folderFd` that the system resolves through
// that descriptor, whatever is renamed or swapped on the folder's path: for a reader that
// takes a path (GDAL). `path` where there is no open folder or the system has no such paths.
std::string pathThroughFolder(int folderFd, const std::string& name, const std::string& path);
// The same for the open file `fd` itself: a path the system resolves to that very file.
std::string pathThroughFile(int fd, const std::string& path);

// The file a path leads to: a link followed to the file it names, else the path resolved.
std::filesystem::path linkTarget(std::string_view path);
// Gives the file `to` the permission bits of the file `from`, and its owner and group where
// the process may give them; raises 75 when the permissions cannot be set.
void copyModeAndOwner(std::string_view from, std::string_view to);

// Writing over a user's file (file_writes.cpp states what the writers promise). Every writer of
// a user's file goes through FileReplacement (one file) or FileSetReplacement (a table's files
// together). The new content is written into a temporary of the real file's folder, made new
// and exclusively (never a name that exists, never through a link) under an unpredictable name
// "." + the file's name + ".~w" + six characters, with the file's mode from its first byte; it
// is flushed to disk, given the file's owner where the process may, and renamed over the file,
// a link written through to the file it names when the link may be followed; the folder is
// flushed after. A writer holds a lock on its temporary while it lives, so that settleWrites
// never takes a temporary that is still being written.

// Writes all of `bytes` at fd's position, again after an interrupted or short write; false on
// a failure, errno telling it (ENOSPC for a write that made no progress).
bool writeAll(int fd, std::string_view bytes);

// The file a write of `path` replaces: a link followed to the end as the system follows it
// (its text read from the folder holding it, a relative one opened from there), else the path
// resolved. A link is followed when it is the process owner's or root's (or its owner's in a
// folder of his no one else may write, under folders no one else may change) and leads to an
// existing file the process may write; otherwise 75, the text
// naming the link: a link that leads nowhere, another user's link, a link round in a loop.
std::filesystem::path writeTarget(std::string_view path);

// An identity of the file at path as the disk holds it now (device, inode, size, times): it
// changes with every write of the file. "" when there is no file.
std::string fileStamp(std::string_view path);

// The lock readers and writers of a folder's tables take while they read or write a set:
// shared for a reader, exclusive for a writer, held on the folder the file really lives in (a
// link to the file, or to a folder on its path, followed), so that every path to the same files
// meets the same lock. The wait for it is bounded by lockWait(); held() tells whether it was
// given.
class FolderLock {
 public:
  FolderLock(std::string_view file, bool exclusive);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const noexcept { return held_; }
  // The locked folder, open; -1 when it could not be opened.
  int folderFd() const noexcept { return fd_; }
  // The locked folder's path as the system names it, for messages.
  const std::filesystem::path& folder() const noexcept { return folder_; }
  // The file's folder as named, open (-1 when it could not be opened), and the file's name in
  // it: writers under the lock reach the file from there, never through the path again.
  int namedFd() const noexcept { return namedFd_; }
  const std::string& name() const noexcept { return name_; }
  // fileStamp of the entry `name` of the file's folder as named, reached through that open
  // folder (its links followed as the system follows them); "" when there is no file.
  std::string stamp(const std::string& name) const;

 private:
  int fd_ = -1;
  int namedFd_ = -1;
  std::string name_;
  std::filesystem::path folder_;
  bool held_ = false;
};

// How long a lock is waited for (a few seconds; tests set less).
std::chrono::milliseconds lockWait();
void setLockWait(std::chrono::milliseconds wait);

// One file replaced in one step: the old content or the new, never a mix, whatever stops the
// process. The target's folder is opened once and the temporary made and renamed through it. The
// constructor makes the temporary (76 when the folder is missing, 70 when the folder may not be
// written, 75 for a link that may not be followed); a temporary not committed is removed with the
// object.
class FileReplacement {
 public:
  explicit FileReplacement(std::string_view path);
  // The locked file, reached through the lock's open folder; 75 when it no longer leads into
  // the folder locked.
  explicit FileReplacement(const FolderLock& lock);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // 57 when the file system refuses the bytes (a full disk).
  void write(std::string_view bytes);
  // The temporary takes the file's place; 57 or 75 when it cannot.
  void commit();
  // The file the new content replaces (through a link).
  const std::filesystem::path& target() const noexcept { return target_; }
  // How many other names (hard links) the old file has: they keep the old content.
  uint64_t otherNames() const noexcept { return otherNames_; }
  // The file replaced as it is now, read through the open folder: its fileStamp ("" when it
  // is missing), its bytes (none when it is missing; 75 when it cannot be read), whether it is
  // read-only (no write permission for its owner).
  std::string stamp() const;
  std::optional<std::string> current() const;
  bool readOnly() const;
  // The new file is given no permission `mode` lacks (a copy no more open than its source).
  void noMoreOpenThan(mode_t mode);

 private:
  void open();
  std::filesystem::path target_;
  int folderFd_ = -1;  // the target's folder, opened once: the temporary and the rename in it
  std::string temp_;   // the temporary's name in that folder
  int fd_ = -1;
  uint64_t otherNames_ = 0;
};

// A set of files replaced together (a table's .tab, .dat, .map, .id, .ind). The set's real folder
// is the folder its first file really lives in (its links followed once, as writeTarget follows
// them); it is opened at construction, and so is what each file of the first file's folder named
// like it leads to: every step after works through those open folders, by name, so a rename or a
// swap of a folder or a link on the path afterwards cannot redirect a write. After a commit
// interrupted at any moment the next settleWrites of the first file (by any path to it, in its
// folder or in a copy of it) gives either all the old files or all the new ones. The new files are
// written into a private folder (0700) made in the real folder; commit writes a journal there that
// names the new set by names in that folder, renames the files into place, the first file last,
// then removes the journal and the private folder.
class FileSetReplacement {
 public:
  // 76 when the folder is missing, 70 when it may not be written, 75 for a link that may not
  // be followed. With a lock: the lock's folder must be the set's real folder (75 otherwise).
  explicit FileSetReplacement(std::string_view first, const FolderLock* lock = nullptr);
  ~FileSetReplacement();
  FileSetReplacement(const FileSetReplacement&) = delete;
  FileSetReplacement& operator=(const FileSetReplacement&) = delete;
  // The private folder the new files are written into (a path that leads to it through the
  // open folder, whatever is renamed meanwhile).
  const std::filesystem::path& folder() const noexcept { return folder_; }
  // The files of the set are named by their names in the first file's folder as it was opened
  // (a name that is not there exactly matched without regard to case among the names like the
  // first file's), never by a path: a folder swapped on the path after the set was made cannot
  // lend its names. 75 for a name with a folder in it.
  // The file `staged` of the private folder replaces the file `name`.
  void put(const std::string& staged, const std::string& name);
  // The file `name` goes with the set (a file the new set lacks).
  void drop(const std::string& name);
  // Whether the first file's folder held the entry `name` (exactly, a name like the first
  // file's) when the set was made: the old files a write replaces or drops are looked for here.
  bool holds(const std::string& name) const;
  // Why the entry `name` of that folder, a link, may not be followed ("" when it may, or when it
  // is no link): the text of the refusal a put of it would give.
  std::string refusalOf(const std::string& name) const;
  // Files new to a set take the first file's mode; for a set whose first file is new too (a
  // copy), the mode of `source`.
  void takeModeOf(std::string_view source);
  // Runs in commit once every new file is written and flushed, just before the first rename:
  // it raises to refuse the commit (the files changed since they were read).
  void checkBeforeRenames(std::function<void()> check) { check_ = std::move(check); }
  // fileStamp of what the name `name` of the first file's folder leads to, as the set resolved
  // it: the file its renames replace.
  std::string stampOf(const std::string& name) const;
  // 75 (57 for a full disk) when the set cannot be put in place, the text giving the system's
  // reason or the file in the way and whose it is. Every file in the way is looked at before
  // anything is written; once the journal is written, a failure leaves the rest to the next
  // settleWrites.
  void commit();

 private:
  struct Put {
    std::string staged;   // its name in the private folder
    std::string named;    // its name in the first file's folder
    std::filesystem::path target;  // the file that name leads to
    int stagedFolderFd = -1;       // the private folder holding it at the rename
    int folderFd = -1;             // the folder of the target
    std::string targetName;        // the target's name in it
  };
  // What a name of the first file's folder leads to, resolved at construction.
  struct Target {
    int folderFd = -1;  // the folder it lives in, open
    std::string name;   // its name there
    std::filesystem::path shown;  // its path, for messages
    std::string refused;  // why its link may not be followed ("" when it may)
  };
  // Another folder than the real one (the first file's folder of links, or a folder a link
  // leads into), open, and the private folder made in it for the files going there.
  struct Other {
    std::filesystem::path folder;  // as resolved
    int folderFd = -1;
    std::string name;  // of the private folder
    int fd = -1;
  };
  std::filesystem::path first_;      // as named
  std::filesystem::path realFirst_;  // the file the first file's name leads to
  int realFd_ = -1;                  // its folder, open
  std::string privateName_;          // the private folder's name in it
  int folderFd_ = -1;
  std::filesystem::path folder_;
  std::filesystem::path modeSource_;
  std::vector<Other> others_;
  int namedFd_ = -1;  // the first file's folder, open (the real folder, or one of others_)
  std::vector<std::pair<std::string, Target>> targets_;  // by name in the first file's folder
  // The open folder `fd` as one of the real one and others_ (closed when it is one already,
  // kept in others_ when it is new); the descriptor kept.
  int folderAt(int fd);
  Other& otherOf(int folderFd);
  // What the name `name` of the first file's folder leads to (a new file: itself).
  Target targetOf(const std::string& name) const;
  // The entry of the first file's folder `name` names (put, drop).
  std::string entryOf(const std::string& name) const;
  std::vector<Put> puts_;
  std::vector<std::string> drops_;
  std::function<void()> check_;
  bool committed_ = false;
};

// Before a file is opened: a set replacement of it that a process left midway, whose journal stands
// beside it or beside the file its links lead to, is finished, and the temporaries of every writer
// of the file and of `companions` (their folders, through links) that are no longer being written
// and that no journal names are removed. A leftover or a journal that is not the process owner's,
// or a link, is left alone. Answers what the user should be told: a journal left as it is (another
// user's, one held past lockWait(), a set whose file is in the way).
std::vector<std::string> settleWrites(std::string_view path,
                                      const std::vector<std::string>& companions = {});

// Whether the writes above wait for the disk (fsync of each file and folder) before they
// count as done; they do unless a process that throws its files away (the fuzz targets)
// says otherwise. Either way a file changes in the same steps, in the same order.
void setWritesDurable(bool durable);

// A hook called before each step of the writes above ("write", "sync", "rename", "unlink",
// "journal", "wait" when a lock is waited for, "listed" when a recovery found a writer's private
// folder in a folder it looks through, and the steps callers reach), so that a test can
// stop or slow the process at any of them; none by default.
using WriteStepHook = void (*)(std::string_view step);
void setWriteStepHook(WriteStepHook hook);
// Calls the hook with `step` (a reader's "read").
void reachStep(std::string_view step);

// Deletes a file; 53 when there is no such file.
void deleteFile(std::string_view path);
// Gives the file `from` the name `to` in one step, replacing a file of that name (both in one
// folder); 53 when `from` is missing, 75 when the file system refuses.
void renameFile(std::string_view from, std::string_view to);
// The read-only attribute of a file (no write permission); 53 when missing.
bool isReadOnly(std::string_view path);
void setReadOnly(std::string_view path, bool readOnly);

// While one is alive, isReadOnly answers a path from its first look at the file: a procedure
// that asks for the same files' attribute over and over (the grid load asks several times a
// layer) looks at each file once. setReadOnly through the program is seen at once; a change
// made outside the program is seen after the scope. Scopes nest; the outermost forgets.
class ReadOnlyLooksHeld {
 public:
  ReadOnlyLooksHeld();
  ~ReadOnlyLooksHeld();
  ReadOnlyLooksHeld(const ReadOnlyLooksHeld&) = delete;
  ReadOnlyLooksHeld& operator=(const ReadOnlyLooksHeld&) = delete;
};

// One entry of a folder listing: its name and attributes (16 for a folder, 1024 added for a
// link, whose other attributes are its target's).
struct FindEntry {
  std::string name;
  int32_t attributes = 0;
  bool operator==(const FindEntry&) const = default;
};
// The entries FindFirstFile/FindNextFile give for "<folder>\*.*": "." and ".." first, then
// the names in order without regard to case, each matching the wildcards of the last
// component ("*.*" matches every name). A path without wildcards gives that one entry. A
// missing folder, or one that cannot be read, gives none.
std::vector<FindEntry> findFiles(std::string_view pattern);
// The same entries with their kinds alone, for a walk of a folder tree: 16 for a folder, 1024
// added for a link (its target's kind beside it), 128 for anything else; no read-only bit. The
// kinds come from the listing itself: an entry is looked at only when it is a link or the file
// system's listing does not give kinds.
std::vector<FindEntry> findFileKinds(std::string_view pattern);
// How many times the listings looked at an entry (a stat), since the process started.
uint64_t listingLooks();

// The process's current folder; setting a missing one raises 76.
std::string currentFolder();
void setCurrentFolder(std::string_view path);

// The scripting runtime's file-system object ("Scripting.FileSystemObject"), which every
// Windows machine has: the layer windows create one as they load and hold it unused. A
// process registers it once with its other installed components (the programs' sessions do;
// a test chooses).
inline constexpr std::string_view kFileSystemObjectProgId = "Scripting.FileSystemObject";
void registerFileSystemObject();

}  // namespace platform::os
