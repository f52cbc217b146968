/*
 * Prefixes messages and sends them to the engine's info log, reading showLog afresh on every call.
 */
#include "foundation/Log.hpp"

#include "engine/core/Log.hpp"
#include "foundation/PluginManager.hpp"

void Log::Print(const std::string& msg) {
    PluginManager* pm = PluginManager::Instance();
    if (pm && !pm->showLog) return;
    engine::log::info("Plugin Manager: " + msg);
}

void Log::PrintError(const std::string& msg) { Print(msg); }
