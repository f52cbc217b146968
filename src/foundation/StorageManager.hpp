#pragma once
// Text and byte files in one storage folder under the persistent data folder, with a packaged fallback.
#include <cstdint>
#include <string>
#include <vector>

namespace Library::Extensions {

class StorageManager {
  public:
    // persistent data folder + "/Storage/"
    static std::string ExternalLocation();
    // packaged streaming folder + "/Storage/"
    static std::string InternalLocation();
    static constexpr const char* ResourcesLocation = "Storage/";

    // Creates every folder of the path up to its last "/".
    static bool TouchPath(const std::string& storageLocation);
    static bool IsFileExist(const std::string& path);
    // Atomic; false (with a log line) when the path is refused or the write fails.
    static bool Write(const std::string& file, const std::string& data);
    static bool Write(const std::string& file, const std::vector<uint8_t>& data);
    // The stored text, else the packaged text resource, else defaultData.
    static std::string ReadNow(const std::string& file, const std::string& defaultData);
    static std::vector<uint8_t> ReadBytes(const std::string& file);
    // Empty (with a log line) when the file exists in neither folder.
    static std::string GetFullPath(const std::string& file);
    // Deletes the files lying directly in the storage folder; sub-folders stay.
    static void EraseEverything();
    static bool Delete(const std::string& filePath);
    static bool DeleteDirectory(const std::string& folderPath);
};

}  // namespace Library::Extensions
