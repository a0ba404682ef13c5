#include "words/wrapping.h"

#include <algorithm>

namespace tarvello::simtool {

namespace {

// Characters, not bytes: a UTF-8 continuation byte adds none.
std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

// A line that fits stays as it is; a longer one keeps its indent on every piece, and the spaces
// between the words of a piece as they were, since a name from a file may hold a run of them.
std::vector<std::string> wrapped(const std::string& line, std::size_t width) {
    if (characters(line) <= width) return {line};
    const std::string indent = line.substr(0, line.find_first_not_of(' '));
    std::vector<std::string> pieces{indent};
    std::string gap;
    for (std::size_t at = indent.size(); at < line.size();) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        const std::string word = line.substr(at, end - at);
        std::string& last = pieces.back();
        const bool fresh = at == indent.size();
        if (!fresh && characters(last) + gap.size() + characters(word) > width) {
            pieces.push_back(indent + "  " + word);
        } else {
            last += (fresh ? "" : gap) + word;
        }
        const std::size_t next = std::min(line.find_first_not_of(' ', end), line.size());
        gap = line.substr(end, next - end);
        at = next;
    }
    return pieces;
}

std::vector<std::string> listWrapped(const std::string& head, const std::vector<std::string>& items,
                                     std::size_t width) {
    std::vector<std::string> pieces{head};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
        std::string& last = pieces.back();
        if (i > 0 && characters(last) + 1 + characters(item) > width) {
            pieces.push_back("  " + item);
        } else {
            last += (last.empty() ? "" : " ") + item;
        }
    }
    return pieces;
}

}  // namespace tarvello::simtool
