// A headless run from the start-up scene: its persistent services come up from scene data, the
// module queue runs against a probe on this machine, and a switch by number goes out and back.
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ServicesFixture.hpp"
#include "engine/platform/Http.hpp"
#include "foundation/InternetConnectivityInitializer.hpp"
#include "foundation/TheInitializer.hpp"

using namespace engine;

namespace {
// Adds a local web server to the services fixture and uses the real start-up scene as scene 0. The
// server must be answering before the scene loads, because the connectivity module sends its
// request there.
class StartUp : public ServicesTest {
  protected:
    httplib::Server server;
    std::thread thread;
    void SetUp() override {
        ServicesTest::SetUp();
        server.Get("/",
                   [](const httplib::Request&, httplib::Response& r) { r.set_content("ok", "text/plain"); });
        // One request per connection means that no idle connection is kept open to delay the
        // server's stop.
        server.set_keep_alive_max_count(1);
        // The system picks a free port, and binding before the thread starts makes the number
        // known for the address below.
        int port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The function returns a reference, so assigning to its result redirects the probe.
        InternetConnectivityInitializer::WEB_REQUEST_TARGET() =
            "http://127.0.0.1:" + std::to_string(port) + "/";
        // Must run before the copy below, which replaces the generated S0.json. Without
        // overwrite_existing the copy would throw because that file already exists. S1 stays as
        // the plain target of the switch.
        writeScenes(2);
        std::filesystem::copy_file(std::string(ENGINE_SOURCE_DIR) + "/tests/foundation/data/StartUp.json",
                                   dir / "Scenes/S0.json", std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override {
        // Requests are aborted first and get a frame to finish. Stopping the server then lets the
        // listening call return, without which join would wait forever.
        Http::abortAll();
        frames(1);
        server.stop();
        thread.join();
        ServicesTest::TearDown();
    }
    // Frames advance game time, but the web request needs real time, so each frame is followed by
    // a sleep of 1 ms. 400 frames thus give the request at least 0.4 seconds.
    void runFor(int framesWithRealTime) {
        for (int i = 0; i < framesWithRealTime; ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};
}  // namespace

TEST_F(StartUp, ServicesComeUpRunTheQueueAndSwitchOutAndBack) {
    SceneManager::get().loadSceneAsync(0);
    frames(2);
    PluginManager* facade = PluginManager::Instance();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(facade->appleId, "1234567890");
    // Being in the survivors scene is what keeps the facade alive through the scene switches
    // below.
    EXPECT_EQ(facade->object().scene(), &world().survivors());
    ASSERT_NE(SystemBackHandler::Instance(), nullptr);
    auto* init = world().findFirst<TheInitializer>();
    ASSERT_NE(init, nullptr);
    ASSERT_EQ(init->_moduleInitializers.size(), 2u);
    auto* probe = world().findFirst<InternetConnectivityInitializer>();
    auto* online = world().findFirst<OnlineServicesInitializer>();
    // The order of the queue matters here: the connectivity probe comes before the online
    // services.
    EXPECT_EQ(init->_moduleInitializers[0].get(), probe);
    EXPECT_EQ(init->_moduleInitializers[1].get(), online);
    ASSERT_NE(facade->Audio(), nullptr);
    EXPECT_TRUE(facade->Audio()->IsReady());

    runFor(400);
    EXPECT_TRUE(probe->IsInitialized());
    EXPECT_TRUE(online->IsInitialized());
    EXPECT_TRUE(InternetConnectivityInitializer::HasInternet());
    EXPECT_FALSE(init->QueueRunActive());

    Object* overlay = world().findObject("LoadingOverlay", true);
    ASSERT_NE(overlay, nullptr);
    facade->BlockTouch(false);
    facade->SwitchScene(1);
    // No frame has run since SwitchScene, so the overlay must appear and the back key must be
    // locked within the call itself.
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_FALSE(SystemBackHandler::AllowSystemBackPress);
    seconds(2.0);
    EXPECT_EQ(activeIndex(), 1);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_EQ(SystemBackHandler::Instance()->CurrentPage(), SystemBackHandler::Page::Home);

    // Back to the start-up scene: its second copy of the services removes itself.
    facade->SwitchScene(0);
    seconds(2.0);
    EXPECT_EQ(activeIndex(), 0);
    // Comparing the pointer shows that the original facade stayed and the newly loaded copy was
    // the one to go.
    EXPECT_EQ(PluginManager::Instance(), facade);
    EXPECT_EQ(world().findAll<PluginManager>().size(), 1u);
    EXPECT_EQ(world().findAll<SystemBackHandler>().size(), 1u);
    EXPECT_EQ(world().findAll<TheInitializer>().size(), 1u);
    EXPECT_EQ(SystemBackHandler::Instance()->CurrentPage(), SystemBackHandler::Page::Splash);
    // The scene's ordinary objects do load again; only the duplicate services are removed.
    EXPECT_NE(world().findObject("Splash"), nullptr);
}
