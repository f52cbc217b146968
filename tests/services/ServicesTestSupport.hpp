/*
 * Gives service tests a fixture whose waits run on the engine clock and whose readers look at
 * analytics events both in memory and in the written log file.
 */
#pragma once
// A fresh runtime and data folder per test, with the outside-service stand-ins in their headless
// defaults, and helpers to read the analytics event log.
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/AnalyticsServices.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/platform/ServiceStandIn.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

class ServicesTest : public EngineTest {
  protected:
    TempFolders folders{"services"};
    // The base set-up runs first. The temporary folders are a member, so they already exist when
    // the preferences are reloaded.
    void SetUp() override {
        EngineTest::SetUp();
        engine::ServiceStandIn::setHeadless(true);
        engine::Preferences::reload();
    }
    // Steps until cond holds or the seconds pass; true when it held.
    template <class F>
    bool stepUntil(F cond, double maxSeconds = 30) {
        // The condition runs before the first frame and once more after the loop, so it must bear
        // repeated calls. One that turns true on the last frame still counts.
        const double end = engine::Time::realtimeAsDouble() + maxSeconds;
        while (!cond() && engine::Time::realtimeAsDouble() < end) frames(1);
        return cond();
    }
    static std::vector<std::string> eventNames() {
        std::vector<std::string> out;
        for (const auto& e : engine::Analytics::events()) out.push_back(e.name);
        return out;
    }
    static std::string stringParam(const engine::Analytics::Event& e, const std::string& name, int nth = 0) {
        for (const auto& p : e.parameters)
            if (p.name == name && nth-- == 0)
                if (auto* s = std::get_if<std::string>(&p.value)) return *s;
        return "<none>";
    }
    static const engine::Analytics::Event* lastEvent(const std::string& name) {
        const engine::Analytics::Event* found = nullptr;
        for (const auto& e : engine::Analytics::events())
            if (e.name == name) found = &e;
        return found;
    }
    std::vector<nlohmann::json> logLines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(folders.data / "analytics" / "events.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};
