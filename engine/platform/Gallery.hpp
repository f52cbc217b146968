#pragma once
// The device gallery: a permission for writing pictures and saving a picture into a named album. On the
// desktop the gallery is a real folder (the user's pictures folder by the XDG user-dirs rules, a project
// setting or --gallery-dir); in headless runs and tests it is <data folder>/Gallery unless a folder is
// given, and every call is recorded. Albums are sub-folders of the root; a picture never overwrites an
// earlier one ("name-2.png", "name-3.png", ...), and a failed write leaves no partial file.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/Picture.hpp"

namespace engine {

enum class GalleryPermission : int { Denied = 0, Granted = 1, AskFirst = 2, Unknown = 3 };

class Gallery {
  public:
    static Gallery& get();

    GalleryPermission permission() const { return permission_; }
    // The answer arrives in the frame's completion phase, never inside this call.
    void requestPermission(std::function<void(GalleryPermission)> done);
    // Returns the permission state at once; done(success, full path) follows in the completion phase.
    // Not granted: no file, done(false, "").
    GalleryPermission savePicture(const Picture& picture, const std::string& album,
                                  const std::string& fileName,
                                  std::function<void(bool, const std::string&)> done = {});

    // ---- Where pictures go
    const std::string& root() const { return root_; }
    void setRoot(std::string folder) { root_ = std::move(folder); }
    // The user's pictures folder: XDG_PICTURES_DIR from ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs
    // ("$HOME" expanded), else $HOME/Pictures. env reads an environment variable (none: unset).
    static std::string desktopPicturesFolder(
        const std::function<std::optional<std::string>(const char*)>& env);

    // ---- Scripting and recording (headless runs, tests)
    struct Call {
        std::string op;  // "permission", "request", "save"
        std::string album, fileName, path;
        bool ok = false;
    };
    const std::vector<Call>& calls() const { return calls_; }
    void setPermission(GalleryPermission p) { permission_ = p; }
    // What the next permission request answers (none: granted).
    void setNextAnswer(std::optional<GalleryPermission> a) { nextAnswer_ = a; }
    // Tests: a write that fails as a full disk would, after the bytes started.
    std::function<bool(const std::string& path)> failWrite;
    void reset();

    // A name or album the gallery accepts: no "..", NUL, control characters or separators.
    static bool validName(const std::string& s);
    // The name with ".png" when it has no picture extension.
    static std::string withExtension(const std::string& name);

  private:
    std::optional<std::string> write(const Picture& picture, const std::string& album,
                                     const std::string& name);
    GalleryPermission permission_ = GalleryPermission::Granted;
    std::optional<GalleryPermission> nextAnswer_;
    std::string root_;
    std::vector<Call> calls_;
};

const char* galleryPermissionName(GalleryPermission p);
std::optional<GalleryPermission> galleryPermissionFromName(const std::string& name);

}  // namespace engine
