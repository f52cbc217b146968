#pragma once
// How a routine, task or worker job ended.

namespace engine {
enum class TaskOutcome { Pending, Completed, Cancelled, Failed };
const char* toString(TaskOutcome o);
}  // namespace engine
