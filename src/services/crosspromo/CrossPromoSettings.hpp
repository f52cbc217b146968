#pragma once
// Where the cross-promotion lists come from: the file store's base address (https only). Empty by
// default, which makes every version check fail (the lists then use what is cached). The services
// file sets it, with the certificate authority file that tests use for their own server.
#include <string>

struct CrossPromoSettings {
    std::string baseUrl;

    // base + "/" + path with exactly one "/" between them; empty while no base is set.
    std::string urlOf(const std::string& path) const;

    static CrossPromoSettings& get();
    static void reset();
};
