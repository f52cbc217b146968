// Catalogue kinds of the engine's media modules, and their references resolved through the catalogue.
#include "engine/anim/AnimatorController.hpp"
#include "engine/assets/AssetTypes.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/core/RefCodec.hpp"

namespace engine {
namespace {

// Links both directions during static initialisation: the catalogue learns how to build these
// kinds from a file path, and the classes learn to send their references to the resolver.
[[maybe_unused]] const bool kRegistered = [] {
    registerAssetLoader<AudioClip>("audio", [](const std::string& path, std::string& error) {
        // loadWavFile logs the precise cause itself; error gives the catalogue a short reason with
        // the path.
        auto clip = AudioClip::loadWavFile(path);
        if (!clip) error = "not a readable WAV file: " + path;
        return clip;
    });
    registerAssetLoader<AnimatorController>("animatorController",
                                            [](const std::string& path, std::string& error) {
                                                auto c = AnimatorController::loadFile(path);
                                                if (!c) error = "not a readable animator controller: " + path;
                                                return c;
                                            });
    AudioClip::setLoader([](const std::string& reference) -> std::shared_ptr<AudioClip> {
        // The resolver is fetched on every call, so one installed after this registration is still
        // used. A null result makes AudioClip::load try the reference as a file path.
        AssetResolver* r = AssetResolver::current();
        return r ? std::static_pointer_cast<AudioClip>(r->load(reference, typeid(AudioClip))) : nullptr;
    });
    AnimatorController::setLoader([](const std::string& reference) -> std::shared_ptr<AnimatorController> {
        AssetResolver* r = AssetResolver::current();
        return r ? std::static_pointer_cast<AnimatorController>(
                       r->load(reference, typeid(AnimatorController)))
                 : nullptr;
    });
    return true;
}();

}  // namespace
}  // namespace engine
