#pragma once
// Files under the persistent data folder (read and write) and the streaming folder (read only).
//
// Paths: a relative path resolves under the root the call names (the persistent folder unless
// told otherwise); an absolute path is accepted only inside one of the two roots, and only inside
// the persistent one for changes. A ".." part, a NUL or any other control character is refused.
// "." parts and repeated "/" are dropped. A backslash is an ordinary file-name character.
//
// Failures never throw: they come back in the result, with one log line naming the path.
// Every write goes to a temporary file in the target's folder, is flushed and then renamed over
// the target, so a failed write leaves the old file as it was.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/WorkerPool.hpp"

namespace engine {

enum class FileError { None, Refused, NotFound, IoError };
const char* toString(FileError e);

enum class FileRoot { Persistent, Streaming };

struct FileStatus {
    FileError error = FileError::None;
    std::string message;
    bool ok() const { return error == FileError::None; }
    explicit operator bool() const { return ok(); }
};

template <class T>
struct FileResult {
    T value{};
    FileError error = FileError::None;
    std::string message;
    bool ok() const { return error == FileError::None; }
    explicit operator bool() const { return ok(); }
};

namespace FileSystem {

// The absolute location a path names, or nothing (with a log line) when it is refused.
// forWrite refuses the streaming root.
std::optional<std::string> resolve(std::string_view path, FileRoot root = FileRoot::Persistent,
                                   bool forWrite = false);
// The same check without a log line.
// A path that comes from content (a file named by a scene, the catalogue or a list) resolved under
// the content folder contentRoot by the same rules; refused, with a log line naming what gave it,
// when it would leave that folder. An absolute path is accepted only inside the folder.
std::optional<std::string> resolveContent(std::string_view contentRoot, std::string_view path,
                                          std::string_view from);
bool isAllowed(std::string_view path, FileRoot root = FileRoot::Persistent, bool forWrite = false);

bool fileExists(std::string_view path, FileRoot root = FileRoot::Persistent);
bool folderExists(std::string_view path, FileRoot root = FileRoot::Persistent);
// Creates the folder and every missing folder above it.
FileStatus createFolders(std::string_view path);

FileResult<std::vector<uint8_t>> readBytes(std::string_view path, FileRoot root = FileRoot::Persistent);
// The same read on a worker (the shared pool unless one is given). The path is resolved here, on
// the calling thread; a refused path gives a handle that ends with the refusal.
TaskHandle<FileResult<std::vector<uint8_t>>> readBytesAsync(std::string_view path,
                                                            FileRoot root = FileRoot::Persistent,
                                                            CancellationToken token = {},
                                                            WorkerPool* pool = nullptr);
// UTF-8; a leading byte-order mark is skipped.
FileResult<std::string> readText(std::string_view path, FileRoot root = FileRoot::Persistent);

// Create missing parent folders, then write atomically. Text is written as given (no BOM).
FileStatus writeBytes(std::string_view path, const void* data, size_t size);
inline FileStatus writeBytes(std::string_view path, const std::vector<uint8_t>& bytes) {
    return writeBytes(path, bytes.data(), bytes.size());
}
FileStatus writeText(std::string_view path, std::string_view text);
// The same atomic write for a path anywhere (gallery, captures, tools); inside the data folder it is
// writeBytes with its confinement.
FileStatus writeFileAtomic(std::string_view path, const void* data, size_t size);

FileStatus deleteFile(std::string_view path);
// Deletes the folder with everything below it; a root folder itself is refused.
FileStatus deleteFolder(std::string_view path);
// Renames a file or folder, replacing an existing file at the target.
FileStatus rename(std::string_view from, std::string_view to);
FileResult<uint64_t> fileSize(std::string_view path, FileRoot root = FileRoot::Persistent);

// Files (or folders) directly in a folder, sorted by name (byte order), each given as the folder
// path as passed in joined with the name.
FileResult<std::vector<std::string>> listFiles(std::string_view folder, FileRoot root = FileRoot::Persistent);
FileResult<std::vector<std::string>> listFolders(std::string_view folder,
                                                 FileRoot root = FileRoot::Persistent);
// "folder/prefix*suffix": "*" (any number of them) matches any run of characters of a file name.
// Only the last part may hold a "*". Sorted by name, in the form of listFiles.
FileResult<std::vector<std::string>> glob(std::string_view pattern, FileRoot root = FileRoot::Persistent);
// True when name matches a pattern of literal characters and "*".
bool matchesPattern(std::string_view name, std::string_view pattern);

// The temporary file of an atomic write of target: ".~tmp-<pid>-<n>" in the target's folder, as
// short as this whatever the length of the target's name.
std::string temporaryPathFor(const std::string& target);
// True for a name of that pattern.
bool isTemporaryName(std::string_view name);
// Removes temporary files of atomic writes left under the persistent folder by processes that are
// gone (a kill or a crash inside a write), logging how many; returns that count.
int sweepStaleTemporaries();

// Tests: called after the temporary file is written and before the rename; returning true makes
// the write fail there. Empty turns it off.
void setWriteFaultForTests(std::function<bool(const std::string& target)> fault);

}  // namespace FileSystem
}  // namespace engine
