// The help window's last block: the support mail and web page links and the version line.

#include "help/help_view.h"
#include "platform/bundle.h"

namespace tarvello {

using ui::localized;

namespace {

std::string textValue(const std::optional<platform::InfoDictionary>& info, const char* key) {
    if (!info) return "?";
    const auto found = info->find(key);
    return found != info->end() && found->second ? *found->second : "?";
}

// What a URL query holds as written, less "&", "=" and "+": in the mail link's query those
// would end the subject, start another field or be read as a space.
bool keptInQuery(unsigned char c) {
    constexpr std::string_view kMarks = "-._~!$'()*,;:@/?";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string versionText() {
    const auto info = platform::mainBundleInfoDictionary();
    return textValue(info, "CFBundleShortVersionString") + " (" +
           textValue(info, "CFBundleVersion") + ")";
}

std::string percentEncodeQueryValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptInQuery(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string supportMailURL() {
    return std::string("mailto:") + TARVELLO_SUPPORT_EMAIL + "?subject=Tarvello%20" +
           percentEncodeQueryValue(versionText());
}

ui::View helpFooter() {
    return ui::hstack(ui::VerticalAlignment::center, 16,
                      {ui::link(localized("Contact support"), supportMailURL()),
                       ui::link(localized("Website"), TARVELLO_WEBSITE), ui::spacer(),
                       ui::text(localized("Version %@", {versionText()}))
                           .foregroundColor(ui::Color::secondary)})
        .font(ui::TextStyle::callout);
}

}  // namespace tarvello
