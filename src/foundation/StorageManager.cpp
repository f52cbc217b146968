/*
 * Keeps named files in a writable Storage folder and falls back to shipped copies when reading.
 * Relative names are written and deleted in the writable folder only. GetFullPath and IsFileExist
 * also look in the streaming assets, while ReadNow falls back to a text asset from the catalogue.
 */
#include "foundation/StorageManager.hpp"

#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Paths.hpp"

using namespace engine;

namespace Library::Extensions {

namespace {
// The resource path of a stored name: only the last component's extension is dropped.
std::string resourcePathOf(const std::string& file) {
    std::string path = std::string(StorageManager::ResourcesLocation) + file;
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // For "a.b/c" the last dot comes before the last slash, so nothing is cut; "a/b.json" becomes
    // "a/b".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    return path;
}

// An absolute path is taken as given (the file system keeps it inside the data folders); any other
// name means the storage folder only, so "SaveFiles" can never reach the data folder's own copy.
bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }
}  // namespace

std::string StorageManager::ExternalLocation() { return Paths::persistentDataPath() + "/Storage/"; }
std::string StorageManager::InternalLocation() { return Paths::streamingAssetsPath() + "/Storage/"; }

bool StorageManager::TouchPath(const std::string& storageLocation) {
    size_t slash = storageLocation.find_last_of('/');
    if (slash == std::string::npos) return true;
    // Only the part before the last slash is created, so "x/y.txt" makes "x" and a path ending in
    // a slash is made whole.
    return FileSystem::createFolders(storageLocation.substr(0, slash)).ok();
}

bool StorageManager::IsFileExist(const std::string& path) {
    if (path.empty()) return false;
    if (isAbsolute(path)) return FileSystem::fileExists(path);
    return FileSystem::fileExists(InternalLocation() + path, FileRoot::Streaming) ||
           FileSystem::fileExists(ExternalLocation() + path);
}

bool StorageManager::Write(const std::string& file, const std::string& data) {
    std::string full = ExternalLocation() + file;
    // The name may hold subfolders of its own, so they are made before the write.
    if (!TouchPath(full)) return false;
    return FileSystem::writeText(full, data).ok();
}

bool StorageManager::Write(const std::string& file, const std::vector<uint8_t>& data) {
    std::string full = ExternalLocation() + file;
    if (!TouchPath(full)) return false;
    return FileSystem::writeBytes(full, data).ok();
}

std::string StorageManager::ReadNow(const std::string& file, const std::string& defaultData) {
    std::string stored = ExternalLocation() + file;
    if (FileSystem::fileExists(stored)) {
        auto r = FileSystem::readText(stored);
        if (!r) {
            // A stored file that exists but can't be read gives the default, not the shipped text,
            // which is used only when nothing is stored.
            log::error("Could not read " + stored + ": " + r.message);
            return defaultData;
        }
        return r.value;
    }
    if (Catalog::get().isOpen())
        if (auto t = Catalog::get().loadResource<TextAsset>(resourcePathOf(file))) return t->text;
    return defaultData;
}

std::vector<uint8_t> StorageManager::ReadBytes(const std::string& file) {
    auto r = FileSystem::readBytes(ExternalLocation() + file);
    // A missing or unreadable file and an empty one look the same to the caller, and the catalogue
    // is not tried.
    return r ? r.value : std::vector<uint8_t>{};
}

std::string StorageManager::GetFullPath(const std::string& file) {
    std::string external = ExternalLocation() + file;
    // The stored copy hides a shipped one of the same name; with neither, the result is an empty
    // string.
    if (FileSystem::fileExists(external)) return external;
    std::string internal = InternalLocation() + file;
    if (FileSystem::fileExists(internal, FileRoot::Streaming)) return internal;
    log::info(internal + " Doesn't exist");
    return {};
}

void StorageManager::EraseEverything() {
    std::string folder = ExternalLocation();
    if (!FileSystem::folderExists(folder)) return;
    auto files = FileSystem::listFiles(folder);
    if (!files) return;
    // Files go one by one and the Storage folder itself is left in place.
    for (auto& f : files.value) FileSystem::deleteFile(f);
}

bool StorageManager::Delete(const std::string& filePath) {
    if (filePath.empty()) return false;
    const std::string full = isAbsolute(filePath) ? filePath : ExternalLocation() + filePath;
    // False covers an empty name, an absent file and a failed delete. A relative name never
    // reaches the shipped copy, so IsFileExist can still be true afterwards.
    if (!FileSystem::fileExists(full)) return false;
    return FileSystem::deleteFile(full).ok();
}

bool StorageManager::DeleteDirectory(const std::string& folderPath) {
    // An empty name would be the storage folder itself.
    if (folderPath.empty()) return false;
    const std::string full = isAbsolute(folderPath) ? folderPath : ExternalLocation() + folderPath;
    if (!FileSystem::folderExists(full)) return false;
    return FileSystem::deleteFolder(full).ok();
}

}  // namespace Library::Extensions
