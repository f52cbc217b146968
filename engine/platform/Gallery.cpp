/*
 * Writes pictures as PNG data into album folders below one root folder, under a permission state
 * that scripts can set. A save checks the names, makes sure the album lies inside the root, fills
 * a temporary file and then links it to the first free name. That file work is done before
 * savePicture returns, while the callbacks of saves and permission requests are posted to
 * MainThread. The shared instance holds the permission, the root and the record of calls, and a
 * save produces nothing until a root is set.
 */
#include "engine/platform/Gallery.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.hpp"
#include "engine/core/MainThread.hpp"
#include "engine/core/World.hpp"
#include "engine/image/Png.hpp"
#include "engine/platform/FileSystem.hpp"

namespace engine {

namespace fs = std::filesystem;

Gallery& Gallery::get() {
    static Gallery g;
    return g;
}

namespace {
// The comma expression lets the registration serve as an initialiser, so it runs during static
// initialisation.
[[maybe_unused]] const bool kReset = (registerStaticReset([] { Gallery::get().reset(); }), true);

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// root_ is left as it is, so later saves still go to the same folder.
void Gallery::reset() {
    permission_ = GalleryPermission::Granted;
    nextAnswer_.reset();
    calls_.clear();
    failWrite = nullptr;
}

const char* galleryPermissionName(GalleryPermission p) {
    switch (p) {
        case GalleryPermission::Denied:
            return "denied";
        case GalleryPermission::Granted:
            return "granted";
        case GalleryPermission::AskFirst:
            return "ask";
        default:
            return "unknown";
    }
}

std::optional<GalleryPermission> galleryPermissionFromName(const std::string& n) {
    if (n == "denied") return GalleryPermission::Denied;
    if (n == "granted") return GalleryPermission::Granted;
    if (n == "ask") return GalleryPermission::AskFirst;
    if (n == "unknown") return GalleryPermission::Unknown;
    return std::nullopt;
}

bool Gallery::validName(const std::string& s) {
    if (s.empty() || s == "." || s.find("..") != std::string::npos) return false;
    for (char c : s) {
        // Without the cast, a signed char would make UTF-8 bytes negative, hence below 0x20, and
        // names with accents would be refused.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\') return false;
    }
    return true;
}

std::string Gallery::withExtension(const std::string& name) {
    // The comparison ignores case: "a.PNG" stays as it is, while "v1.2" has the extension ".2" and
    // becomes "v1.2.png".
    const std::string ext = lower(fs::path(name).extension().string());
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") return name;
    return name + ".png";
}

std::string Gallery::desktopPicturesFolder(
    const std::function<std::optional<std::string>(const char*)>& env) {
    const std::string home = env("HOME").value_or("");
    std::string config = env("XDG_CONFIG_HOME").value_or("");
    if (config.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        // The key must start the line, so commented-out entries are skipped.
        if (line.rfind("XDG_PICTURES_DIR", 0) != 0 || eq == std::string::npos) continue;
        std::string v = line.substr(eq + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With HOME as /home/a, "$HOME/Bilder" becomes "/home/a/Bilder". A value that is still not
        // absolute after this is passed over and the search goes on.
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (!v.empty() && v.front() == '/') return v;
    }
    return home + "/Pictures";
}

void Gallery::requestPermission(std::function<void(GalleryPermission)> done) {
    const GalleryPermission answer = nextAnswer_.value_or(GalleryPermission::Granted);
    // A scripted answer serves one request; the next one falls back to Granted.
    nextAnswer_.reset();
    calls_.push_back({"request", "", "", "", answer == GalleryPermission::Granted});
    // permission_ changes only when the posted task runs, so permission() reports the old state
    // until then.
    MainThread::post([this, answer, done = std::move(done)] {
        permission_ = answer;
        if (done) done(answer);
    });
}

std::optional<std::string> Gallery::write(const Picture& picture, const std::string& albumArg,
                                          const std::string& fileName) {
    // A folder path as the album names the album by its last part.
    std::string album = albumArg;
    while (!album.empty() && album.back() == '/') album.pop_back();
    // "/home/a/Trip/" has lost its trailing slash by now and is cut to "Trip".
    if (const size_t slash = album.find_last_of('/'); slash != std::string::npos)
        album = album.substr(slash + 1);
    if (!validName(album) || !validName(fileName)) {
        log::error("Gallery: refused album \"" + albumArg + "\" or file name \"" + fileName + "\"");
        return std::nullopt;
    }
    if (root_.empty()) {
        log::error("Gallery: no gallery folder is set");
        return std::nullopt;
    }
    const fs::path folder = fs::path(root_) / album;
    std::error_code ec;
    // Creating the album also creates a missing root, which canonical needs because it fails on
    // paths that do not exist. A failure here therefore shows up in the checks below.
    fs::create_directories(folder, ec);
    // The album must really lie in the gallery folder: a link named like an album that points
    // elsewhere is refused.
    const fs::path realRoot = fs::canonical(root_, ec);
    const fs::path realFolder = ec ? fs::path() : fs::canonical(folder, ec);
    const auto rel = realFolder.lexically_relative(realRoot);
    // With root /g, the album /g/Trip gives "Trip", but a link to /tmp/x gives "../tmp/x". The
    // tests for ec and an empty path must come before the dereference of begin().
    if (ec || rel.empty() || *rel.begin() == ".." || rel.is_absolute()) {
        log::error("Gallery: album \"" + album + "\" leaves the gallery folder; no picture saved");
        return std::nullopt;
    }
    const std::vector<uint8_t> bytes = encodePng(picture);
    if (bytes.empty()) return std::nullopt;
    // A fresh temporary file of the file system's one pattern, never a link followed or a file
    // reused.
    const fs::path temp = FileSystem::temporaryPathFor((folder / "x").string());
    {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        bool failed = fd < 0;
        // write() may take only part of the data, so each round continues after the bytes already
        // accepted. A result of zero counts as failure, or the loop might not end.
        for (size_t done = 0; !failed && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            failed = n <= 0;
            if (!failed) done += static_cast<size_t>(n);
        }
        // close() can report a write error that was delayed, so its result decides too.
        if (fd >= 0 && ::close(fd) != 0) failed = true;
        failed = failed || (failWrite && failWrite(temp.string()));
        if (failed) {
            // Without a descriptor this call created nothing, and a file of that name would belong
            // to someone else.
            if (fd >= 0) fs::remove(temp, ec);
            log::error("Gallery: cannot write " + temp.string() + "; no picture saved");
            return std::nullopt;
        }
    }
    const std::string name = withExtension(fileName);
    const fs::path stem = fs::path(name).stem(), ext = fs::path(name).extension();
    // A taken "a.png" leads to "a-2.png", then "a-3.png", up to suffix 9999.
    for (int n = 1; n < 10000; ++n) {
        const fs::path target =
            folder / (n == 1 ? name : stem.string() + "-" + std::to_string(n) + ext.string());
        // A hard link never replaces an existing name; the next suffix on a race.
        if (::link(temp.c_str(), target.c_str()) == 0) {
            // Both names refer to the same file, so removing the temporary one leaves the picture
            // in place.
            fs::remove(temp, ec);
            return target.string();
        }
        if (errno != EEXIST) {
            log::error("Gallery: cannot save " + target.string() + ": " + std::strerror(errno));
            break;
        }
    }
    fs::remove(temp, ec);
    return std::nullopt;
}

GalleryPermission Gallery::savePicture(const Picture& picture, const std::string& album,
                                       const std::string& fileName,
                                       std::function<void(bool, const std::string&)> done) {
    // Read once, so the returned state is the one that decided about writing. AskFirst and Unknown
    // write nothing, just like Denied.
    const GalleryPermission state = permission_;
    std::optional<std::string> path;
    if (state == GalleryPermission::Granted) path = write(picture, album, fileName);
    calls_.push_back({"save", album, fileName, path.value_or(""), path.has_value()});
    // The result is captured by value because the task may run after this call has returned.
    MainThread::post([done = std::move(done), ok = path.has_value(), p = path.value_or("")] {
        if (done) done(ok, p);
    });
    return state;
}

}  // namespace engine
