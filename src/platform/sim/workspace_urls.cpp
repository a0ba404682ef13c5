// The simulated workspace's URL requests: opening a URL and revealing files in the file viewer.
// Both only record what was asked; nothing on the simulated desktop handles them.

#include <cctype>
#include <string_view>

#include "platform/sim/ui_sim.h"
#include "platform/workspace.h"

namespace tarvello {

namespace {

struct Requests {
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> revealed;
};

Requests& requests() {
    static Requests instance;
    return instance;
}

bool isSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The characters a URL may hold as written, percent signs of escapes included.
bool isURLCharacter(char c) {
    constexpr std::string_view kMarks = "-._~:/?#[]@!$&'()*+,;=%";
    return std::isalnum(static_cast<unsigned char>(c)) || kMarks.find(c) != std::string_view::npos;
}

// As strict as URLWithString: a scheme, then only characters a URL may hold.
bool parsesAsURL(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text.substr(0, colon)) {
        if (!isSchemeCharacter(c)) return false;
    }
    for (char c : text) {
        if (!isURLCharacter(c)) return false;
    }
    return true;
}

}  // namespace

bool platform::openURL(const std::string& url) {
    if (!parsesAsURL(url)) return false;
    requests().opened.push_back(url);
    return true;
}

void platform::activateFileViewerSelectingURLs(const std::vector<std::string>& filePaths) {
    requests().revealed.push_back(filePaths);
}

const std::vector<std::string>& sim::openedURLs() {
    return requests().opened;
}

const std::vector<std::vector<std::string>>& sim::revealedFiles() {
    return requests().revealed;
}

void sim::resetWorkspaceURLs() {
    requests() = Requests{};
}

}  // namespace tarvello
