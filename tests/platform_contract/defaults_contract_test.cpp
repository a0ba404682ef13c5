#include <string>

#include "contract_support.h"
#include "platform/defaults.h"

namespace tarvello::contract {
namespace {

using platform::DefaultsObjectKind;
using platform::objectForKey;

using Defaults = ContractTest;

TEST_F(Defaults, AnAbsentKeyIsAbsentAndReadsAsFalse) {
    const std::string key = throwawayKey("absent");
    EXPECT_EQ(objectForKey(key).kind, DefaultsObjectKind::absent);
    EXPECT_FALSE(platform::boolForKey(key));
}

TEST_F(Defaults, WrittenBooleansReadBackAsBooleans) {
    const std::string key = throwawayKey("written");
    for (bool value : {true, false}) {
        platform::setBoolForKey(value, key);
        const platform::DefaultsObject object = objectForKey(key);
        EXPECT_EQ(object.kind, DefaultsObjectKind::boolean) << value;
        EXPECT_EQ(object.boolValue, value);
        EXPECT_EQ(platform::boolForKey(key), value);
    }
}

TEST_F(Defaults, AStoredBooleanIsABoolean) {
    const std::string key = throwawayKey("stored");
    storeDefault(key, true);
    EXPECT_EQ(objectForKey(key).kind, DefaultsObjectKind::boolean);
    EXPECT_TRUE(objectForKey(key).boolValue);
}

// Numbers and booleans are both NSNumber on the Mac; only a boolean may count as one.
TEST_F(Defaults, NumbersAndStringsAreOtherObjects) {
    const std::string key = throwawayKey("other");
    for (const DefaultValue& value :
         {DefaultValue(1LL), DefaultValue(0LL), DefaultValue(2.5), DefaultValue("YES")}) {
        storeDefault(key, value);
        EXPECT_EQ(objectForKey(key).kind, DefaultsObjectKind::other) << value.index();
    }
}

// boolForKey: converts what it finds: a number is true unless zero, a string only when it says so.
TEST_F(Defaults, BoolForKeyConvertsNumbersAndStrings) {
    const struct {
        DefaultValue stored;
        bool expected;
    } cases[] = {
        {true, true},
        {false, false},
        {1LL, true},
        {0LL, false},
        {2.5, true},
        {0.0, false},
        {std::string("YES"), true},
        {std::string("true"), true},
        {std::string("1"), true},
        {std::string("0"), false},
        {std::string("no"), false},
        {std::string("maybe"), false},
    };
    const std::string key = throwawayKey("converted");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        storeDefault(key, cases[i].stored);
        EXPECT_EQ(platform::boolForKey(key), cases[i].expected) << "case " << i;
    }
}

}  // namespace
}  // namespace tarvello::contract
