#pragma once
// The device report appended to support e-mails.
#include <string>

#include "engine/core/Component.hpp"

class SystemInformation : public engine::Component {
  public:
    // Application, version, model, architecture, OS and memory (MB) between two tilde rules,
    // lines joined by "\r\n".
    static std::string GetSystemInfo();
};
