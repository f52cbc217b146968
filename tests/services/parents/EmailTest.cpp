// The support e-mail: the escaping of subject and body, the whole mail link with a device report,
// text that tries to add a recipient, and an unusable support address.
#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "services/parents/EmailHandler.hpp"
#include "services/parents/ParentServicesSettings.hpp"
#include "services/parents/SystemInformation.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
// Checks how a support mail is escaped, put together as one link and handed to the platform, and
// when it is refused. The fixture pins the device values before each test, so the report inside
// the mail can be compared character by character. Links that were opened are read back from
// OpenUrl, and refusals are seen as an error in the log with nothing opened.
class Email : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Fields that are not overridden below keep their detected values; the six that the report
        // prints are fixed.
        DeviceInfoValues v = DeviceInfo::detected();
        v.productName = "Coloring";
        v.versionName = "1.2.3";
        v.deviceModel = "Pixel 7";
        v.processorType = "ARM64";
        v.operatingSystem = "Android OS 14";
        v.systemMemoryMB = 7812;
        DeviceInfo::set(v);
    }
    void TearDown() override {
        DeviceInfo::reset();
        EngineTest::TearDown();
    }
};
}  // namespace

TEST_F(Email, EscapingTable) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A space becomes %20 and not a plus sign, and a real plus is escaped so that the two stay
    // apart. Escaping goes byte by byte: é is two bytes in UTF-8 and gives two escapes, and a lone
    // 0xFF, which is not valid UTF-8, still gives one.
    const Case cases[] = {
        {"a b", "a%20b"},
        {"+", "%2B"},
        {"\r\n", "%0D%0A"},
        {"é", "%C3%A9"},
        {"&", "%26"},
        {"=", "%3D"},
        {"?", "%3F"},
        {"%", "%25"},
        {"#", "%23"},
        {"~", "%7E"},
        {"Az09-_.*", "Az09-_.*"},
        {"\xff", "%FF"},
    };
    for (Case c : cases) EXPECT_EQ(EmailHandler::MyEscapeUrl(c.in), c.out) << c.in;
}

TEST_F(Email, TheWholeMailLinkForAnEmptyMessage) {
    std::string crlf;
    // With an empty message the body begins with eleven line breaks, each escaped to six
    // characters.
    for (int i = 0; i < 11; ++i) crlf += "%0D%0A";
    const std::string tildes5 = "%7E%7E%7E%7E%7E";
    std::string tildes31;
    // The closing rule is as wide as the title line: 5 tildes, 21 characters of text with its
    // spaces, and 5 tildes make 31.
    for (int i = 0; i < 31; ++i) tildes31 += "%7E";
    const std::string expected =
        "mailto:support@example.com?subject=FeedBack%20-%20Coloring%20Pages&body=" + crlf + tildes5 +
        "%20SUPPORT%20INFORMATION%20" + tildes5 +
        "%0D%0AApplication%3A%20Coloring%0D%0AApp%20Version%3A%201.2.3%0D%0ADevice%20Model%3A%20Pixel%207"
        "%0D%0AArchitecture%3A%20ARM64%0D%0AOS%3A%20Android%20OS%2014%0D%0AMemory%3A%207812%0D%0A" +
        tildes31 + "%0D%0A%0D%0A";
    EXPECT_TRUE(EmailHandler::SendEmail(""));
    ASSERT_EQ(OpenUrl::opened().size(), 1u);
    EXPECT_EQ(OpenUrl::opened()[0], expected);
}

TEST_F(Email, MessageTextCannotAddRecipientsOrHeaders) {
    ASSERT_TRUE(EmailHandler::SendEmail("hi&cc=x@example.com?bcc=y@example.com\r\nBcc: z@example.com"));
    const std::string link = OpenUrl::opened().at(0);
    // This is the position of the ampersand itself, so the search below starts one past it;
    // otherwise it would find the link's own separator.
    const size_t body = link.find("&body=");
    ASSERT_NE(body, std::string::npos);
    // After the body starts there is no further separator of the link's own.
    EXPECT_EQ(link.find_first_of("&?\r\n", body + 1), std::string::npos);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(link.rfind("mailto:support@example.com?subject=", 0), 0u);
    EXPECT_NE(link.find("hi%26cc%3Dx%40example.com%3Fbcc%3Dy%40example.com%0D%0ABcc%3A%20z%40example.com"),
              std::string::npos);
}

TEST_F(Email, AnUnusableSupportAddressOpensNothing) {
    // The addresses fail for different reasons, among them no @, two of them, an empty side, a
    // second recipient, a query, a space, a percent sign and a line break.
    for (const char* address : {"", "support", "a@b.com,c@d.com", "a@b.com?cc=c@d.com", "a@b.com&x",
                                "a b@c.com", "a%40b@c.com", "a@b@c.com", "a@b.com\n", "@b.com", "a@"}) {
        ParentServicesSettings::get().supportAddress = address;
        // A new capture for each address keeps the count at one per refusal instead of adding up
        // over the loop.
        log::Capture logs;
        EXPECT_FALSE(EmailHandler::SendEmail("")) << address;
        EXPECT_EQ(logs.count(LogLevel::Error), 1) << address;
    }
    EXPECT_TRUE(OpenUrl::opened().empty());
}

TEST_F(Email, TheDeviceReport) {
    EXPECT_EQ(
        SystemInformation::GetSystemInfo(),
        "~~~~~ SUPPORT INFORMATION ~~~~~\r\nApplication: Coloring\r\nApp Version: 1.2.3\r\nDevice Model: "
        "Pixel 7\r\nArchitecture: ARM64\r\nOS: Android OS 14\r\nMemory: 7812\r\n"
        "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\r\n\r\n");
}

TEST_F(Email, TheStorePageComesFromTheProjectSettingWhenOneIsSet) {
    EXPECT_EQ(ParentServicesSettings::get().StoreAppPageLink(),
              "https://play.example.com/store/apps/details?id=" + DeviceInfo::packageId());
    // The {packageId} mark is replaced inside the configured address, and the query after it stays
    // as written.
    ProjectSettings::get().settings["storeAppPageUrl"] =
        "https://store.example.org/app/{packageId}?ref=settings";
    EXPECT_EQ(ParentServicesSettings::get().StoreAppPageLink(),
              "https://store.example.org/app/" + DeviceInfo::packageId() + "?ref=settings");
    ProjectSettings::get().restoreDefaults();
}
