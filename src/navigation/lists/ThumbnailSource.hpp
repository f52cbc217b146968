#pragma once
// Where list thumbnails come from: a saved PNG read, decoded and shrunk to fit a slot's drawn size
// (never enlarged) off the main thread. The app's source runs on the engine's worker pool; tests
// install a fake that completes reads when the test says so.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Cancellation.hpp"
#include "engine/image/Picture.hpp"

struct ThumbnailRead {
    enum class Status { Loaded, Missing, Empty, Undecodable, Unreadable, Cancelled };
    Status status = Status::Missing;
    // The shrunk picture when loaded.
    std::shared_ptr<engine::Picture> picture;
    // The file's own picture size (0 when it did not decode) and byte size.
    int fileWidth = 0, fileHeight = 0;
    long long fileBytes = 0;
    std::string error;
    bool loaded() const { return status == Status::Loaded && picture && !picture->empty(); }
};

const char* toText(ThumbnailRead::Status s);

class IThumbnailSource {
  public:
    virtual ~IThumbnailSource() = default;
    // Starts a read. done runs on the main thread after this call has returned; a read cancelled
    // before it started completes as Cancelled without touching the file.
    virtual void Read(const std::string& path, int maxWidth, int maxHeight, engine::CancellationToken token,
                      std::function<void(ThumbnailRead)> done) = 0;
};

namespace ThumbnailSources {
// Never null: the installed source, else the worker-pool source.
IThumbnailSource& get();
// Null restores the worker-pool source.
void install(IThumbnailSource* source);
// The whole read on the calling thread (what the worker runs): file, decode, shrink to fit.
ThumbnailRead readNow(const std::string& path, int maxWidth, int maxHeight,
                      const engine::CancellationToken& token = {});
}  // namespace ThumbnailSources
