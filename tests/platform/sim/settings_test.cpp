#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/accessibility.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/login_item.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/call_trace.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/login_item_control.h"
#include "platform/sim/world.h"

namespace tarvello {
namespace {

using platform::DefaultsObjectKind;

class SimSettings : public ::testing::Test {
  protected:
    sim::World world_;
};

TEST_F(SimSettings, DefaultsTellAbsentFromBooleanFromOtherAndKeepValues) {
    struct Case {
        const char* name;
        sim::DefaultValue stored;
        DefaultsObjectKind kind;
        bool boolForKey;
    };
    const Case cases[] = {
        {"true", true, DefaultsObjectKind::boolean, true},
        {"false", false, DefaultsObjectKind::boolean, false},
        {"a number", 2.0, DefaultsObjectKind::other, true},
        {"zero", 0.0, DefaultsObjectKind::other, false},
        {"YES", std::string("YES"), DefaultsObjectKind::other, true},
        {"another string", std::string("on"), DefaultsObjectKind::other, false},
        {"an array", sim::OtherValue{}, DefaultsObjectKind::other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::setDefault("key", c.stored);
        EXPECT_EQ(platform::objectForKey("key").kind, c.kind);
        EXPECT_EQ(platform::objectForKey("key").boolValue,
                  c.kind == DefaultsObjectKind::boolean && c.boolForKey);
        EXPECT_EQ(platform::boolForKey("key"), c.boolForKey);
        EXPECT_EQ(sim::storedDefault("key"), c.stored);
    }
    sim::removeDefault("key");
    EXPECT_EQ(platform::objectForKey("key").kind, DefaultsObjectKind::absent);
    EXPECT_FALSE(platform::boolForKey("key"));
}

TEST_F(SimSettings, DefaultsRecordEveryWriteAndStoreABoolean) {
    sim::setDefault("enabled", {DefaultsObjectKind::other});
    platform::setBoolForKey(false, "enabled");
    platform::setBoolForKey(false, "enabled");
    const auto stored = platform::objectForKey("enabled");
    EXPECT_EQ(stored.kind, DefaultsObjectKind::boolean);
    EXPECT_FALSE(stored.boolValue);
    EXPECT_EQ(sim::defaultsWrites(),
              (std::vector<std::pair<std::string, bool>>{{"enabled", false}, {"enabled", false}}));
}

TEST_F(SimSettings, LoginItemChangesStatusOnlyWhenACallSucceeds) {
    EXPECT_EQ(platform::loginItemStatus(), platform::kLoginItemNotRegistered);
    EXPECT_FALSE(platform::unregisterLoginItem()) << "nothing registered to take away";
    EXPECT_TRUE(platform::registerLoginItem());
    EXPECT_EQ(platform::loginItemStatus(), platform::kLoginItemEnabled);

    sim::setUnregisterFails(true);
    EXPECT_FALSE(platform::unregisterLoginItem());
    EXPECT_EQ(platform::loginItemStatus(), platform::kLoginItemEnabled);
    sim::setUnregisterFails(false);
    EXPECT_TRUE(platform::unregisterLoginItem());
    EXPECT_EQ(platform::loginItemStatus(), platform::kLoginItemNotRegistered);

    sim::setLoginItemStatus(platform::kLoginItemRequiresApproval);
    sim::setRegisterFails(true);
    EXPECT_FALSE(platform::registerLoginItem());
    EXPECT_EQ(platform::loginItemStatus(), platform::kLoginItemRequiresApproval);

    EXPECT_EQ(sim::loginItemCalls(),
              (std::vector<std::string>{
                  "loginItemStatus", "unregisterLoginItem", "registerLoginItem", "loginItemStatus",
                  "unregisterLoginItem", "loginItemStatus", "unregisterLoginItem",
                  "loginItemStatus", "registerLoginItem", "loginItemStatus"}));
}

TEST_F(SimSettings, APromptShowsOnlyWhileThePermissionIsMissing) {
    EXPECT_FALSE(platform::isProcessTrustedWithOptions(true));
    EXPECT_FALSE(platform::isProcessTrustedWithOptions(false));
    EXPECT_FALSE(platform::isProcessTrusted());
    EXPECT_EQ(sim::promptsShown(), 1);

    sim::setTrusted(true);
    EXPECT_TRUE(platform::isProcessTrustedWithOptions(true));
    EXPECT_TRUE(platform::isProcessTrusted());
    EXPECT_EQ(sim::promptsShown(), 1);
}

TEST_F(SimSettings, BundleHasADefaultPlaceAndASettableDictionary) {
    EXPECT_EQ(platform::mainBundlePath(), "/Applications/Tarvello.app");
    ASSERT_TRUE(platform::mainBundleInfoDictionary().has_value());
    EXPECT_EQ(platform::mainBundleInfoDictionary()->at("CFBundleShortVersionString"), "1.0.0");

    sim::setBundlePath("/Users/me/My Apps/Tarvello.app");
    sim::setInfoDictionary(std::nullopt);
    EXPECT_EQ(platform::mainBundlePath(), "/Users/me/My Apps/Tarvello.app");
    EXPECT_EQ(platform::mainBundleURLPath(), "/Users/me/My Apps/Tarvello.app");
    EXPECT_FALSE(platform::mainBundleInfoDictionary().has_value());
}

TEST_F(SimSettings, TheCallTraceIsKeptWhileNoReaderTakesTheJournal) {
    std::vector<std::string> taken;
    platform::setBoolForKey(true, "helpShown");
    {
        const sim::JournalReader reader([&taken](const sim::JournalEntry& entry) {
            if (const auto* call = std::get_if<sim::PlatformCall>(&entry.what)) {
                taken.push_back(sim::callText(*call));
            }
        });
        platform::loginItemStatus();
    }
    platform::isProcessTrustedWithOptions(true);
    EXPECT_EQ(taken, std::vector<std::string>{"loginItemStatus()"});
    EXPECT_EQ(sim::callTrace(), (std::vector<std::string>{"setBoolForKey(true, helpShown)",
                                                          "isProcessTrustedWithOptions(prompt)"}));
}

}  // namespace
}  // namespace tarvello
