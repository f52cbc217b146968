/*
 * Takes the first source that yields a folder name, creates that folder and makes it the gallery's
 * root; a failed creation is only logged.
 */
#include "GallerySetup.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/platform/Gallery.hpp"

using namespace engine;

void setUpGallery(const std::string& galleryDir, const std::string& data, const std::string& content,
                  bool headless) {
    std::string root = galleryDir;
    if (root.empty() && headless) root = data + "/Gallery";
    if (root.empty()) {
        std::ifstream in(content + "/project.json");
        // Parsing without exceptions turns a missing or broken file into a discarded value, so the
        // search moves on to the pictures folder.
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (!j.is_discarded() && j.is_object() && j.contains("galleryFolder") &&
            j["galleryFolder"].is_string())
            root = j["galleryFolder"].get<std::string>();
    }
    if (root.empty())
        root = Gallery::desktopPicturesFolder([](const char* name) -> std::optional<std::string> {
            // An unset variable becomes nullopt, while one set to nothing stays an empty string.
            const char* v = std::getenv(name);
            return v ? std::optional<std::string>(v) : std::nullopt;
        });
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec) log::warning("Gallery folder " + root + " cannot be created: " + ec.message());
    Gallery::get().setRoot(root);
    log::info("Gallery folder: " + root);
}
