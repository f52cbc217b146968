#pragma once
// Runs the built app as a child process, headless unless asked otherwise, in a scratch folder.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

struct AppRun {
    int status;
    std::string log;
};

// Runs the app with args (and a script, when given); inspect sees the capture folder before it is
// removed. The log is the app's console at info level unless args set another.
inline AppRun runApp(const std::string& args, const std::string& script = {},
                     const std::function<void(const std::filesystem::path& captures)>& inspect = {},
                     const std::string& prefix = {}, bool headless = true) {
    namespace fs = std::filesystem;
    static int n = 0;
    fs::path dir =
        fs::temp_directory_path() / ("app_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(dir);
    std::string cmd = prefix + std::string(ENGINE_BIN_DIR) + "/coloring_app" +
                      (headless ? " --headless" : "") + " --log-level info --data-dir " +
                      (dir / "data").string() + " --content " + ENGINE_TEST_CONTENT_DIR + " " + args;
    if (!script.empty()) {
        std::ofstream(dir / "script.jsonl") << script;
        cmd += " --script " + (dir / "script.jsonl").string() + " --capture-dir " + (dir / "shots").string();
    }
    cmd += " > " + (dir / "log.txt").string() + " 2>&1";
    int raw = std::system(cmd.c_str());
    std::ifstream in(dir / "log.txt");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (inspect) inspect(dir / "shots");
    fs::remove_all(dir);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, log};
}
