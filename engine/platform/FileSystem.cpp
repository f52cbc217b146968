/*
 * Turns caller paths into absolute paths under a persistent and a streaming folder, then reads,
 * writes, lists, renames or deletes there. A path is first checked as text by doResolve, and reads
 * and writes then compare real paths to catch symbolic links. Refusals are logged and reported by
 * resolveOrLog, later failures by fail, so callers get a filled result instead of an exception.
 * Writes end in writeResolved, which fills a temporary file and renames it over the target. The
 * mutable state kept here is the temporary-name counter and the test fault hook; the root folders
 * are asked from Paths on each call.
 */
#include "engine/platform/FileSystem.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.hpp"
#include "engine/platform/Paths.hpp"

namespace fs = std::filesystem;

namespace engine {

const char* toString(FileError e) {
    switch (e) {
        case FileError::None:
            return "none";
        case FileError::Refused:
            return "refused";
        case FileError::NotFound:
            return "not found";
        case FileError::IoError:
            return "I/O error";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "?";
}

namespace FileSystem {

namespace {

// A static inside the function is built on first use, so the hook exists whatever the order of
// static initialization. Nothing locks it, so it must not be set while another thread is writing.
std::function<bool(const std::string&)>& writeFault() {
    static std::function<bool(const std::string&)> f;
    return f;
}

// The path with control characters shown as \xNN, for log lines.
std::string printable(std::string_view path) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Going through unsigned char keeps bytes from 0x80 up positive, so UTF-8 names pass
    // unchanged. A newline, 0x0A, has the halves 0 and 10 and comes out as \x0a.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Splits into parts, dropping empty and "." parts; false on "..".
bool splitParts(std::string_view path, std::vector<std::string_view>& parts) {
    size_t i = 0;
    // The "<=" gives the text after the last slash its own turn: "a/b" yields parts at 0 and 2,
    // then i becomes 4 and the loop ends. The parts are views into path, which must outlive them.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        // Only a part that is exactly ".." is refused; "a..b" is an ordinary name.
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        i = j + 1;
    }
    return true;
}

// An absolute result has a slash before each part, a relative one only between parts: "a" and "b"
// give "/a/b" or "a/b". With no parts the absolute result is "/" and the relative one is empty.
std::string joinParts(const std::vector<std::string_view>& parts, bool absolute) {
    std::string out;
    for (auto p : parts) {
        if (absolute || !out.empty()) out += '/';
        out += p;
    }
    if (absolute && out.empty()) out = "/";
    return out;
}

// A root as an absolute, lexically normal path without a trailing "/"; empty when unset.
std::string normalRoot(const std::string& root) {
    // Unset stays empty, which inside and doResolve take as "no such root".
    if (root.empty()) return {};
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(root), ec);
    if (ec) return {};
    // Normalizing works on the text alone and follows no links: "/data/x/../y/" becomes
    // "/data/y/", and the loop below drops the last slash, which inside relies on.
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Compares text, so both paths must already be normalized. The slash test stops a sibling from
// passing: "/data/app2" starts with "/data/app", but its character at index 9 is "2", not "/". The
// root "/" needs its own case because it already ends in the slash.
bool inside(const std::string& path, const std::string& root) {
    if (root.empty()) return false;
    if (root == "/") return true;
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// full can be filled even when the path was refused, so check ok() before using it.
struct Resolved {
    std::string full;
    std::string why;  // reason when refused
    bool ok() const { return why.empty(); }
};

// The rules behind resolveOrLog and isAllowed. It judges the text of the path only: the result may
// not exist, and links are left to the callers that open files.
Resolved doResolve(std::string_view path, FileRoot root, bool forWrite) {
    Resolved r;
    // A NUL must not get through: the system calls take C strings and would stop at it, acting on
    // a shorter path than the one checked here.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) {
            r.why = "control character in path";
            return r;
        }
    }
    std::vector<std::string_view> parts;
    if (!splitParts(path, parts)) {
        r.why = "\"..\" in path";
        return r;
    }
    const std::string persistent = normalRoot(Paths::persistentDataPath());
    const std::string streaming = normalRoot(Paths::streamingAssetsPath());
    // An absolute path ignores the root argument and is matched against both folders. The
    // persistent one is tried first, and a match there is accepted for writing too; an unset
    // folder matches nothing.
    if (!path.empty() && path.front() == '/') {
        r.full = joinParts(parts, true);
        if (inside(r.full, persistent)) return r;
        if (inside(r.full, streaming)) {
            if (forWrite) r.why = "the streaming folder is read only";
            return r;
        }
        r.why = "absolute path outside the data folders";
        return r;
    }
    if (root == FileRoot::Streaming && forWrite) {
        r.why = "the streaming folder is read only";
        return r;
    }
    const std::string& base = root == FileRoot::Streaming ? streaming : persistent;
    if (base.empty()) {
        r.why = root == FileRoot::Streaming ? "no streaming folder set" : "no persistent data folder set";
        return r;
    }
    // An empty path or "." names the root itself. Otherwise, with base "/data", the path "a//./b"
    // gives "/data/a/b"; a base of "/" gets no second slash.
    r.full = parts.empty() ? base : base + (base == "/" ? "" : "/") + joinParts(parts, false);
    return r;
}

// On refusal this logs and fills err and msg, each of which may be null. Callers pass the fields
// of their own result, so they can return it at once when they get nothing back.
std::optional<std::string> resolveOrLog(std::string_view op, std::string_view path, FileRoot root,
                                        bool forWrite, FileError* err, std::string* msg) {
    Resolved r = doResolve(path, root, forWrite);
    if (r.ok()) return r.full;
    std::string m = format("File system: {0} refused for '{1}': {2}", op, printable(path), r.why);
    log::error(m);
    if (err) *err = FileError::Refused;
    if (msg) *msg = std::move(m);
    return std::nullopt;
}

// S is a FileStatus or a FileResult. It is moved through with its value untouched, so a caller
// holding partial data must clear it first. NotFound is logged as a warning, other errors as
// errors.
template <class S>
S fail(S s, FileError e, std::string message) {
    if (e == FileError::NotFound)
        log::warning(message);
    else
        log::error(message);
    s.error = e;
    s.message = std::move(message);
    return s;
}

// Plain equality is enough because full comes from doResolve in the same normalized form. It
// guards the roots against being overwritten, deleted or renamed.
bool isRoot(const std::string& full) {
    return full == normalRoot(Paths::persistentDataPath()) ||
           full == normalRoot(Paths::streamingAssetsPath());
}

// Shared by all writing threads; the atomic step gives two writes at the same time different
// temporary names.
std::atomic<unsigned> gTempCounter{0};

// The common body of listFiles, listFolders and glob. files picks regular files or folders, and an
// empty pattern accepts every name.
FileResult<std::vector<std::string>> list(std::string_view op, std::string_view folder, FileRoot root,
                                          bool files, std::string_view pattern) {
    FileResult<std::vector<std::string>> out;
    auto full = resolveOrLog(op, folder, root, false, &out.error, &out.message);
    if (!full) return out;
    std::error_code ec;
    if (!fs::is_directory(*full, ec))
        return fail(std::move(out), FileError::NotFound,
                    format("File system: no folder '{0}' to list", folder));
    // Names are gathered apart from out, so a listing that breaks off halfway returns no partial
    // value.
    std::vector<std::string> names;
    // The error_code forms keep the iterator from throwing. A failed step also ends the loop, so
    // ec has to be tested afterwards to tell it from a normal end.
    for (fs::directory_iterator it(*full, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code for each entry: one that cannot be examined, such as a dangling link, is
        // skipped without ending the listing.
        std::error_code e2;
        const bool match = files ? it->is_regular_file(e2) : it->is_directory(e2);
        if (!match) continue;
        std::string name = it->path().filename().string();
        if (pattern.empty() || matchesPattern(name, pattern)) names.push_back(std::move(name));
    }
    if (ec)
        return fail(std::move(out), FileError::IoError,
                    format("File system: cannot list '{0}': {1}", folder, ec.message()));
    // Directory order is unspecified, so sorting makes the result repeatable. Bytes are compared,
    // which puts "B.png" before "a.png".
    std::sort(names.begin(), names.end());
    for (auto& n : names) out.value.push_back(folder.empty() ? n : Paths::join(folder, n));
    return out;
}

}  // namespace

// Says where a path points, not whether anything is there.
std::optional<std::string> resolve(std::string_view path, FileRoot root, bool forWrite) {
    return resolveOrLog("access", path, root, forWrite, nullptr, nullptr);
}

// Follows the rules of doResolve with contentRoot as the single allowed folder, which need not be
// one of the Paths folders. Each check runs only while why is empty, so the first kind of refusal
// found is the one logged.
std::optional<std::string> resolveContent(std::string_view contentRoot, std::string_view path,
                                          std::string_view from) {
    const std::string base = normalRoot(std::string(contentRoot));
    std::string why;
    std::vector<std::string_view> parts;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) why = "control character in path";
    if (why.empty() && !splitParts(path, parts)) why = "\"..\" in path";
    if (why.empty() && base.empty()) why = "no content folder set";
    std::string full;
    if (why.empty()) {
        if (!path.empty() && path.front() == '/') {
            full = joinParts(parts, true);
            if (!inside(full, base)) why = "absolute path outside the content folder";
        } else {
            full = parts.empty() ? base : base + (base == "/" ? "" : "/") + joinParts(parts, false);
        }
    }
    if (why.empty()) return full;
    log::error(
        format("{0}: path '{1}' refused: it leaves the content folder ({2})", from, printable(path), why));
    return std::nullopt;
}

// For callers that choose a route by the answer, as writeFileAtomic does, where a refusal is no
// error.
bool isAllowed(std::string_view path, FileRoot root, bool forWrite) {
    return doResolve(path, root, forWrite).ok();
}

// A refused path gives the same false as a missing file, but leaves a log line. Links are
// followed.
bool fileExists(std::string_view path, FileRoot root) {
    auto full = resolveOrLog("exists", path, root, false, nullptr, nullptr);
    std::error_code ec;
    return full && fs::is_regular_file(*full, ec);
}

bool folderExists(std::string_view path, FileRoot root) {
    auto full = resolveOrLog("exists", path, root, false, nullptr, nullptr);
    std::error_code ec;
    return full && fs::is_directory(*full, ec);
}

// A folder that already exists counts as success.
FileStatus createFolders(std::string_view path) {
    FileStatus s;
    auto full = resolveOrLog("create folder", path, FileRoot::Persistent, true, &s.error, &s.message);
    if (!full) return s;
    std::error_code ec;
    fs::create_directories(*full, ec);
    // When no error was reported and there is still no folder, ec has no text to give, hence the
    // fixed wording.
    if (ec || !fs::is_directory(*full))
        return fail(std::move(s), FileError::IoError,
                    format("File system: cannot create folder '{0}': {1}", path,
                           ec ? ec.message() : std::string("a file is in the way")));
    return s;
}

namespace {
// Reads an already resolved path; touches no shared state, so workers may call it.
FileResult<std::vector<uint8_t>> readResolved(const std::string* full, std::string_view path) {
    FileResult<std::vector<uint8_t>> out;
    std::error_code ec;
    // Testing for a regular file before opening also keeps out pipes, where open would wait for a
    // writer.
    if (!fs::is_regular_file(*full, ec))
        return fail(std::move(out), FileError::NotFound, format("File system: no file '{0}' to read", path));
    const int fd = ::open(full->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(std::move(out), FileError::IoError,
                    format("File system: cannot open '{0}': {1}", path, std::strerror(errno)));
    uint8_t buf[65536];
    // Reads up to the end of the file instead of trusting a size taken earlier. With full reads,
    // 100000 bytes arrive as 65536 and then 34464.
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the call before any data came; that is no failure, so try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first because close may change errno.
            const int e = errno;
            ::close(fd);
            // Drops what was read so far, so a failed result carries no half file.
            out.value.clear();
            return fail(std::move(out), FileError::IoError,
                        format("File system: cannot read '{0}': {1}", path, std::strerror(e)));
        }
        if (n == 0) break;
        out.value.insert(out.value.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}
}  // namespace

namespace {
// A file of the data folder whose real path leaves it (a symbolic link on the way or as the file)
// is not read: the data folder's files are the app's own. The content folder may be made of links.
bool readLeavesDataFolder(const std::string& full, std::string_view path, std::string* message) {
    const std::string persistent = normalRoot(Paths::persistentDataPath());
    // Paths outside the persistent folder, such as streaming files, are not checked further.
    if (!inside(full, persistent)) return false;
    std::error_code ec;
    // weakly_canonical accepts a missing tail, so an absent file passes here and is reported as
    // not found by the read. The root is resolved as well because it may itself sit behind a link;
    // comparing a real path with an unresolved root would then refuse every file.
    const fs::path real = fs::weakly_canonical(full, ec);
    const fs::path realRoot = fs::weakly_canonical(persistent, ec);
    // A real path that could not be worked out counts as leaving the folder.
    if (!real.empty() && !realRoot.empty() && inside(real.string(), realRoot.string())) return false;
    std::string m = format(
        "File system: read refused for '{0}': it leaves the data folder through a "
        "symbolic link",
        printable(path));
    log::error(m);
    if (message) *message = std::move(m);
    return true;
}
}  // namespace

FileResult<std::vector<uint8_t>> readBytes(std::string_view path, FileRoot root) {
    FileResult<std::vector<uint8_t>> out;
    auto full = resolveOrLog("read", path, root, false, &out.error, &out.message);
    if (!full) return out;
    if (readLeavesDataFolder(*full, path, &out.message)) {
        out.error = FileError::Refused;
        return out;
    }
    return readResolved(&*full, path);
}

// The path checks use Paths, so they run on the calling thread; the worker gets only a finished
// path.
TaskHandle<FileResult<std::vector<uint8_t>>> readBytesAsync(std::string_view path, FileRoot root,
                                                            CancellationToken token, WorkerPool* pool) {
    FileResult<std::vector<uint8_t>> refused;
    auto full = resolveOrLog("read", path, root, false, &refused.error, &refused.message);
    WorkerPool& workers = pool ? *pool : WorkerPool::shared();
    if (full && readLeavesDataFolder(*full, path, &refused.message)) {
        refused.error = FileError::Refused;
        // From here a link refusal takes the same way out as a path refusal.
        full.reset();
    }
    // A refusal also goes through the pool, so the caller handles one kind of handle in both
    // cases.
    if (!full) return workers.submit([refused] { return refused; }, token);
    // Both strings are copied into the task, since the caller's view may be gone by the time a
    // worker runs it.
    return workers.submit([full = *full, shown = std::string(path)] { return readResolved(&full, shown); },
                          token);
}

FileResult<std::string> readText(std::string_view path, FileRoot root) {
    auto bytes = readBytes(path, root);
    FileResult<std::string> out;
    out.error = bytes.error;
    out.message = std::move(bytes.message);
    if (!out.ok()) return out;
    size_t skip = 0;
    // The bytes EF BB BF 68 69 give skip = 3 and the two-character text "hi". The size test comes
    // first so that shorter files are not read past their end. The rest is copied without checking
    // that it is valid UTF-8.
    if (bytes.value.size() >= 3 && bytes.value[0] == 0xEF && bytes.value[1] == 0xBB && bytes.value[2] == 0xBF)
        skip = 3;
    out.value.assign(reinterpret_cast<const char*>(bytes.value.data()) + skip, bytes.value.size() - skip);
    return out;
}

namespace {
// The one atomic write: missing folders, a temporary file beside the target, fsync, then a rename, so a
// reader sees the old file or the new one, never a part. shown is the path as the caller gave it.
FileStatus writeResolved(const std::string& full, std::string_view shown, const void* data, size_t size) {
    // No confinement happens here: full is written wherever it points, so callers must have
    // checked it.
    FileStatus s;
    const fs::path target(full);
    const std::string_view path = shown;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        return fail(std::move(s), FileError::IoError,
                    format("File system: cannot write '{0}': {1}", path, ec.message()));
    // The temporary shares the target's folder because rename cannot cross file systems. That
    // folder must exist by now, hence the step above.
    const std::string temp = temporaryPathFor(full);
    // Removes the temporary and moves s out, so it may run only once, directly in a return.
    // Callers turn errno into text before the call, ahead of the unlink that could change it.
    auto abandon = [&](const std::string& why) {
        ::unlink(temp.c_str());
        return fail(std::move(s), FileError::IoError,
                    format("File system: cannot write '{0}': {1}", path, why));
    };
    // O_TRUNC empties a leftover of the same name, possible when a process id is used again.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return abandon(std::strerror(errno));
    const auto* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    // write may take fewer bytes than asked, so p and left advance by what was accepted. A size of
    // 0 skips the loop and produces an empty file.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (n <= 0) {
            const int e = errno;
            ::close(fd);
            return abandon(std::strerror(e));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a power loss could leave the
    // target's name on incomplete contents.
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return abandon(std::strerror(e));
    }
    // Some file systems report a write error only at close, so this too is checked while the old
    // file is still in place.
    if (::close(fd) != 0) return abandon(std::strerror(errno));
    // The hook is given the final path, not the temporary one.
    if (writeFault() && writeFault()(full)) return abandon("injected fault");
    if (::rename(temp.c_str(), full.c_str()) != 0) return abandon(std::strerror(errno));
    return s;
}
}  // namespace

FileStatus writeBytes(std::string_view path, const void* data, size_t size) {
    FileStatus s;
    auto full = resolveOrLog("write", path, FileRoot::Persistent, true, &s.error, &s.message);
    if (!full) return s;
    const fs::path target(*full);
    // An empty path or "." resolves to the root folder, which cannot be a file.
    if (isRoot(*full) || !target.has_filename())
        return fail(std::move(s), FileError::Refused,
                    format("File system: write refused for '{0}': not a file", path));
    std::error_code ec;
    // The folder's real path must stay inside the data folder: a symbolic link on the way (or the
    // folder itself) pointing elsewhere is refused.
    {
        // The parent may not exist yet, which weakly_canonical allows. If "cache" in the data
        // folder links to "/tmp", then "cache/a.bin" has the real parent "/tmp" and is refused.
        const fs::path realParent = fs::weakly_canonical(target.parent_path(), ec);
        const fs::path realRoot = fs::weakly_canonical(normalRoot(Paths::persistentDataPath()), ec);
        if (realParent.empty() || realRoot.empty() || !inside(realParent.string(), realRoot.string()))
            return fail(std::move(s), FileError::Refused,
                        format("File system: write refused for '{0}': its folder leaves the data folder "
                               "through a symbolic link",
                               path));
        // A link as the target itself is replaced by the rename, never written through.
    }
    return writeResolved(*full, path, data, size);
}

// With a data folder set, a relative path such as "a.png" lands in that folder. Without one it is
// taken from the current directory. An absolute path outside the data folder is written where it
// points.
FileStatus writeFileAtomic(std::string_view path, const void* data, size_t size) {
    // Inside the data folder the confined writer's checks apply as well.
    if (!Paths::persistentDataPath().empty() && isAllowed(path, FileRoot::Persistent, true))
        return writeBytes(path, data, size);
    FileStatus s;
    const fs::path target(path);
    if (path.empty() || !target.has_filename())
        return fail(std::move(s), FileError::Refused,
                    format("File system: write refused for '{0}': not a file", path));
    std::error_code ec;
    return writeResolved(fs::absolute(target, ec).string(), path, data, size);
}

std::string temporaryPathFor(const std::string& target) {
    char name[40];
    // Eight hex digits hold any 32-bit value, so the name is always 6 + 8 + 1 + 8 = 23 characters
    // and fits the buffer. Process 4660 with counter 2 gives ".~tmp-00001234-00000002".
    // isTemporaryName and sweepStaleTemporaries depend on this layout.
    std::snprintf(name, sizeof name, ".~tmp-%08x-%08x", static_cast<unsigned>(::getpid()),
                  gTempCounter.fetch_add(1));
    return (fs::path(target).parent_path() / name).string();
}

bool isTemporaryName(std::string_view name) {
    // Indexes 0 to 5 hold the prefix, 6 to 13 the process id, 14 the dash and 15 to 22 the
    // counter. The size test comes first, which makes name[14] valid.
    if (name.size() != 23 || name.substr(0, 6) != ".~tmp-" || name[14] != '-') return false;
    for (size_t i = 6; i < name.size(); ++i)
        if (i != 14 && !std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

int sweepStaleTemporaries() {
    const std::string root = normalRoot(Paths::persistentDataPath());
    if (root.empty()) return 0;
    int removed = 0;
    std::error_code ec;
    // Folders that may not be entered are skipped, and linked folders are not followed, so the
    // walk stays under root. Another error ends it early with the count so far.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        // is_regular_file follows links, so links need a test of their own.
        if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
        const std::string name = it->path().filename().string();
        if (!isTemporaryName(name)) continue;
        // The writer's process id is in the name: a file of a live process may still be open.
        const auto pid = static_cast<pid_t>(std::strtoul(name.substr(6, 8).c_str(), nullptr, 16));
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does,
        // under another user. Files of this process are kept because another thread may be writing
        // one. If an id has been reused, its file waits for a later sweep.
        if (pid == ::getpid() || (::kill(pid, 0) == 0 || errno == EPERM)) continue;
        if (fs::remove(it->path(), e2)) ++removed;
    }
    if (removed) log::info(format("File system: removed {0} stale temporary files under {1}", removed, root));
    return removed;
}

FileStatus writeText(std::string_view path, std::string_view text) {
    return writeBytes(path, text.data(), text.size());
}

FileStatus deleteFile(std::string_view path) {
    FileStatus s;
    auto full = resolveOrLog("delete", path, FileRoot::Persistent, true, &s.error, &s.message);
    if (!full) return s;
    std::error_code ec;
    // symlink_status looks at the link itself, so a link can be deleted even when its target is
    // gone, and the target stays. A folder is reported as not found.
    if (!fs::is_regular_file(fs::symlink_status(*full, ec)) && !fs::is_symlink(fs::symlink_status(*full, ec)))
        return fail(std::move(s), FileError::NotFound, format("File system: no file '{0}' to delete", path));
    // remove gives false without an error when the file vanished after the test above.
    if (!fs::remove(*full, ec) || ec)
        return fail(std::move(s), FileError::IoError,
                    format("File system: cannot delete '{0}': {1}", path, ec.message()));
    return s;
}

FileStatus deleteFolder(std::string_view path) {
    FileStatus s;
    auto full = resolveOrLog("delete folder", path, FileRoot::Persistent, true, &s.error, &s.message);
    if (!full) return s;
    // Without this an empty path or "." would wipe the whole data folder.
    if (isRoot(*full))
        return fail(std::move(s), FileError::Refused,
                    format("File system: delete folder refused for '{0}': a root folder", path));
    std::error_code ec;
    // A link to a folder is not a directory here, so it ends as not found and the linked contents
    // are kept.
    if (!fs::is_directory(fs::symlink_status(*full, ec)))
        return fail(std::move(s), FileError::NotFound,
                    format("File system: no folder '{0}' to delete", path));
    // Not atomic: after a failure part of the contents may already be gone.
    fs::remove_all(*full, ec);
    if (ec)
        return fail(std::move(s), FileError::IoError,
                    format("File system: cannot delete folder '{0}': {1}", path, ec.message()));
    return s;
}

FileStatus rename(std::string_view from, std::string_view to) {
    FileStatus s;
    auto a = resolveOrLog("rename", from, FileRoot::Persistent, true, &s.error, &s.message);
    if (!a) return s;
    auto b = resolveOrLog("rename", to, FileRoot::Persistent, true, &s.error, &s.message);
    if (!b) return s;
    if (isRoot(*a) || isRoot(*b))
        return fail(std::move(s), FileError::Refused,
                    format("File system: rename refused for '{0}': a root folder", from));
    std::error_code ec;
    // Looks at the link itself, so even a dangling link can be renamed.
    if (!fs::exists(fs::symlink_status(*a, ec)))
        return fail(std::move(s), FileError::NotFound, format("File system: no file '{0}' to rename", from));
    // The target's parent folder is not created; if it is missing, this fails with IoError.
    fs::rename(*a, *b, ec);
    if (ec)
        return fail(std::move(s), FileError::IoError,
                    format("File system: cannot rename '{0}' to '{1}': {2}", from, to, ec.message()));
    return s;
}

FileResult<uint64_t> fileSize(std::string_view path, FileRoot root) {
    FileResult<uint64_t> out;
    auto full = resolveOrLog("size", path, root, false, &out.error, &out.message);
    if (!full) return out;
    std::error_code ec;
    if (!fs::is_regular_file(*full, ec))
        return fail(std::move(out), FileError::NotFound,
                    format("File system: no file '{0}' to measure", path));
    out.value = fs::file_size(*full, ec);
    if (ec) {
        // file_size returns the largest unsigned value on failure, which must not pass for a size.
        out.value = 0;
        return fail(std::move(out), FileError::IoError,
                    format("File system: cannot read the size of '{0}': {1}", path, ec.message()));
    }
    return out;
}

FileResult<std::vector<std::string>> listFiles(std::string_view folder, FileRoot root) {
    return list("list", folder, root, true, {});
}

FileResult<std::vector<std::string>> listFolders(std::string_view folder, FileRoot root) {
    return list("list", folder, root, false, {});
}

// Splits at the last slash: "pics/cat*.png" lists "pics" with the pattern "cat*.png". Without a
// slash the root folder is listed.
FileResult<std::vector<std::string>> glob(std::string_view pattern, FileRoot root) {
    const size_t slash = pattern.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : pattern.substr(0, slash);
    std::string_view name = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
    if (slash == 0) folder = "/";
    if (folder.find('*') != std::string_view::npos) {
        FileResult<std::vector<std::string>> out;
        return fail(std::move(out), FileError::Refused,
                    format("File system: glob refused for '{0}': \"*\" only in the file name", pattern));
    }
    // "pics/" lists every file in "pics".
    if (name.empty()) name = "*";
    return list("glob", folder, root, true, name);
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
    // Greedy match with backtracking to the last "*".
    size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        // Lets the star match nothing at first and records where to resume. For "abab" against
        // "*ab", the first "ab" uses up the pattern too early, so the star grows by one character
        // at a time until the last "ab" fits.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // Only the latest star is widened. Earlier ones took the shortest match, which leaves
            // the most text for the rest, so going back to them could not help.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The whole name must match; stars left at the end, skipped above, match nothing.
    return p == pattern.size();
}

// The hook stays for all later writes until it is replaced, so a test should set an empty function
// when it ends.
void setWriteFaultForTests(std::function<bool(const std::string& target)> fault) {
    writeFault() = std::move(fault);
}

}  // namespace FileSystem
}  // namespace engine
