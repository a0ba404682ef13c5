#include <string>
#include <variant>

#include "contract_support.h"
#include "platform/accessibility.h"
#include "platform/process.h"

namespace tarvello::contract {
namespace {

using platform::Element;
using platform::ElementList;
using platform::kAXErrorSuccess;

using Accessibility = ContractTest;

TEST_F(Accessibility, TrustChecksAgreeAndNeverPrompt) {
    const bool trusted = platform::isProcessTrusted();
    EXPECT_EQ(platform::isProcessTrustedWithOptions(false), trusted);
    EXPECT_EQ(platform::isProcessTrusted(), trusted);
    if (const auto prompts = permissionPromptsShown()) {
        EXPECT_EQ(*prompts, 0);
    }
}

TEST_F(Accessibility, TheOwnApplicationElementNamesThisProcess) {
    Element application = platform::createApplication(platform::currentPid());
    ASSERT_TRUE(application);
    platform::Pid pid = 0;
    EXPECT_EQ(platform::uiElementGetPid(application, &pid), kAXErrorSuccess);
    EXPECT_EQ(pid, platform::currentPid());
    EXPECT_EQ(platform::setMessagingTimeout(application, 0.25f), kAXErrorSuccess);
    Element copy = application;
    EXPECT_EQ(copy.get(), application.get());
}

TEST_F(Accessibility, TheSystemWideElementTakesTheDefaultTimeout) {
    Element systemWide = platform::createSystemWide();
    ASSERT_TRUE(systemWide);
    EXPECT_EQ(platform::setMessagingTimeout(systemWide, 0.25f), kAXErrorSuccess);
}

// With the permission: what the watcher reads of another application's window.
using AccessibilityGranted = ContractTest;

std::string text(const Element& element, const std::string& attribute) {
    const platform::Value value = platform::copyAttributeValue(element, attribute);
    return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "";
}
std::string role(const Element& element) {
    return text(element, "AXRole");
}

Element childWithRole(const Element& parent, const std::string& wanted) {
    const platform::Value children = platform::copyAttributeValue(parent, "AXChildren");
    if (!std::holds_alternative<ElementList>(children)) return {};
    for (const Element& child : std::get<ElementList>(children)) {
        if (role(child) == wanted) return child;
    }
    return {};
}

TEST_F(AccessibilityGranted, TheHelpersWindowAndItsScrollBarReadAndWrite) {
    ASSERT_TRUE(requireAccessibilityPermission());
    const Helper helper = launchHelper();
    ASSERT_NE(helper.pid, 0);
    Element application = platform::createApplication(helper.pid);
    ASSERT_EQ(platform::setMessagingTimeout(application, 1.0f), kAXErrorSuccess);

    platform::Value windows;
    runMainUntil(
        [&] {
            windows = platform::copyAttributeValue(application, "AXWindows");
            return std::holds_alternative<ElementList>(windows) &&
                   !std::get<ElementList>(windows).empty();
        },
        10.0);
    ASSERT_TRUE(std::holds_alternative<ElementList>(windows)) << "AXWindows read no list";
    ASSERT_FALSE(std::get<ElementList>(windows).empty());
    const Element window = std::get<ElementList>(windows).front();
    EXPECT_EQ(role(window), "AXWindow");
    EXPECT_EQ(text(window, "AXSubrole"), "AXStandardWindow");
    platform::Pid pid = 0;
    EXPECT_EQ(platform::uiElementGetPid(window, &pid), kAXErrorSuccess);
    EXPECT_EQ(pid, helper.pid);
    EXPECT_TRUE(std::holds_alternative<platform::Absent>(
        platform::copyAttributeValue(window, "AXNoSuchAttribute")));

    const Element scrollArea = childWithRole(window, "AXScrollArea");
    ASSERT_TRUE(scrollArea);
    // A notified sheet is looked for among its parent's children: a child's parent is the
    // window that lists it, and a window's is the application.
    const platform::Value parent = platform::copyAttributeValue(scrollArea, "AXParent");
    ASSERT_TRUE(std::holds_alternative<Element>(parent));
    EXPECT_TRUE(platform::sameElement(std::get<Element>(parent), window));
    const platform::Value top = platform::copyAttributeValue(window, "AXParent");
    ASSERT_TRUE(std::holds_alternative<Element>(top));
    EXPECT_TRUE(platform::sameElement(std::get<Element>(top), application));
    const platform::Value barValue =
        platform::copyAttributeValue(scrollArea, "AXHorizontalScrollBar");
    ASSERT_TRUE(std::holds_alternative<Element>(barValue));
    const Element bar = std::get<Element>(barValue);
    EXPECT_EQ(role(bar), "AXScrollBar");
    EXPECT_EQ(text(bar, "AXOrientation"), "AXHorizontalOrientation");
    for (double value : {0.0, 1.0}) {
        EXPECT_EQ(platform::setAttributeValue(bar, "AXValue", value), kAXErrorSuccess);
        const platform::Value read = platform::copyAttributeValue(bar, "AXValue");
        ASSERT_TRUE(std::holds_alternative<double>(read));
        EXPECT_NEAR(std::get<double>(read), value, 0.01);
    }
    quitHelper(helper);
}

}  // namespace
}  // namespace tarvello::contract
