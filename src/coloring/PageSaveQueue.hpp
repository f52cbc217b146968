#pragma once
// Saved page writes off the main thread: the composite and the PNG encode run on a worker, then the
// atomic write (temporary file, rename) on a worker. Writes of one path run in the order they were
// submitted, whatever order their encodes finish in, so the last save is what stays on disk. A job goes
// on when the component that asked for it is disabled or destroyed; its outcome is set on the main
// thread, in the asynchronous-completion phase of a frame.
#include <functional>
#include <memory>
#include <string>

#include "engine/image/Picture.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

enum class SaveOutcome {
    None,     // no save finished yet
    Saved,    // the file is on disk
    Refused,  // nothing was written (no page, still setting up, no file name, before the first frame)
    Failed,   // the encode or the write failed; an earlier file stays whole
};

struct PageSaveJob {
    std::string path;
    bool done = false;
    SaveOutcome outcome = SaveOutcome::None;
    // Called on the main thread when the job is done (after the log line).
    std::function<void(SaveOutcome)> onDone;
};

class PageSaveQueue {
  public:
    // compose runs on a worker and gives the picture to encode.
    static std::shared_ptr<PageSaveJob> submit(std::string path, std::function<engine::Picture()> compose);
    // Jobs not yet done (tests and diagnostics).
    static size_t pending();
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
