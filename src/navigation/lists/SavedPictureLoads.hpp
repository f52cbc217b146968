#pragma once
// Saved pictures of the drawing modes shown on list images: read, decoded and shrunk to the image on the
// worker pool, one at a time. A picture of another size than the list expects is shown whole, scaled into
// its image, with a line naming the file and both sizes; a missing file leaves the image as packaged; a
// file that cannot be used leaves it too, with a line naming the file. A newer load cancels an older one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Cancellation.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"

namespace engine {
class Component;
class Image;
}  // namespace engine

struct SavedPictureItem {
    engine::Ref<engine::Image> image;
    std::string path;  // absolute
};

class SavedPictureLoads {
  public:
    // expectedWidth/Height 0: any size is expected. Each shown image becomes fully opaque. After each
    // picture shown, waitFrame makes the next item wait one frame.
    void start(engine::Component& owner, std::vector<SavedPictureItem> items, int expectedWidth,
               int expectedHeight, bool waitFrame = false);
    void cancel();
    int shown() const { return shown_; }

  private:
    engine::Routine run(std::vector<SavedPictureItem> items, int w, int h, bool waitFrame, int generation);
    std::shared_ptr<engine::CancellationSource> cancel_;
    int generation_ = 0;
    int shown_ = 0;
};

// Folder and file parts under the persistent data folder joined with "/", refused (none, with a log line)
// when a part would leave it.
std::string persistentPath(const std::vector<std::string>& parts);
