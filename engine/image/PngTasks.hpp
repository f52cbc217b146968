#pragma once
// PNG files read and written on the worker pool; results come back on the main thread through the
// task handle's continuation (never inside the call that started the task).
//
// Reads: the file is read, decoded and, with a target size, shrunk to fit inside it keeping its aspect
// ratio (never enlarged); the result carries the file's size in bytes. Writes: the picture is encoded
// and written atomically (temporary file, then rename); writes of one path run in submission order, so
// the picture of the last write submitted is the one left on disk.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Cancellation.hpp"
#include "engine/core/Types.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/image/Picture.hpp"
#include "engine/image/Png.hpp"

namespace engine {

struct PngReadResult {
    std::optional<Picture> picture;     // none on any failure
    std::string error;                  // why it failed, naming the file; empty on success
    std::uintmax_t fileSize = 0;        // bytes of the file read (0 when missing)
    int fileWidth = 0, fileHeight = 0;  // the size stored in the file
    bool ok() const { return picture.has_value(); }
};

struct PngWriteResult {
    bool ok = false;
    std::string error;
};

// maxSize: fit inside this box (either side 0: no limit on that side); none: the file's size.
TaskHandle<PngReadResult> readPngFileTask(std::string path, std::optional<Vec2i> maxSize = std::nullopt,
                                          CancellationToken token = {},
                                          WorkerPool& pool = WorkerPool::shared());

// The picture is shared, not copied: the caller must not change it until the task is done.
TaskHandle<PngWriteResult> writePngFileTask(std::string path, std::shared_ptr<const Picture> picture,
                                            PngEncodeOptions options = {},
                                            WorkerPool& pool = WorkerPool::shared());

// The same read on the calling thread (what the task runs).
PngReadResult readPngFileSized(const std::string& path, std::optional<Vec2i> maxSize,
                               const CancellationToken& token = {});

}  // namespace engine
