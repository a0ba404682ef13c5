// platform/bundle.h on the simulated desktop.

#include "platform/sim/bundle_control.h"

#include "platform/sim/call_trace.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

struct Bundle {
    std::string path = kDefaultBundlePath;
    // The keys of the app's Info.plist; booleans are listed without a text, as on the Mac.
    std::optional<platform::InfoDictionary> info = platform::InfoDictionary{
        {"CFBundleDevelopmentRegion", "en"},
        {"CFBundleDisplayName", "Tarvello"},
        {"CFBundleExecutable", "Tarvello"},
        {"CFBundleIconFile", "AppIcon"},
        {"CFBundleIdentifier", "com.example.tarvello"},
        {"CFBundleInfoDictionaryVersion", "6.0"},
        {"CFBundleName", "Tarvello"},
        {"CFBundlePackageType", "APPL"},
        {"CFBundleShortVersionString", "1.0.0"},
        {"CFBundleVersion", "1"},
        {"LSApplicationCategoryType", "public.app-category.utilities"},
        {"LSMinimumSystemVersion", "13.0"},
        {"LSUIElement", std::nullopt},
        {"NSHighResolutionCapable", std::nullopt},
        {"NSPrincipalClass", "NSApplication"},
    };
};

Bundle& bundle() {
    return current<Bundle>();
}

}  // namespace

void setBundlePath(const std::string& path) {
    bundle().path = path;
}
const std::string& bundlePath() {
    return bundle().path;
}
void setInfoDictionary(std::optional<platform::InfoDictionary> dictionary) {
    bundle().info = std::move(dictionary);
}
}  // namespace tarvello::sim

namespace tarvello::platform {

std::optional<InfoDictionary> mainBundleInfoDictionary() {
    return sim::bundle().info;
}

std::string mainBundlePath() {
    sim::traceCall(sim::PlatformCall::Name::mainBundlePath);
    return sim::bundlePath();
}

std::string mainBundleURLPath() {
    return sim::bundlePath();
}

}  // namespace tarvello::platform
