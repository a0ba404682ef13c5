#include "ui/text.h"

#include <string_view>
#include <type_traits>

namespace tarvello::ui {

Text localized(std::string key, std::vector<TextArgument> arguments) {
    return Text{std::move(key), std::move(arguments), false};
}

Text verbatim(std::string text) {
    return Text{std::move(text), {}, true};
}

namespace {

constexpr std::string_view kBoldMark = "**";

// Fills the placeholders of each run in turn, taking the arguments in order across runs.
class Formatter {
  public:
    explicit Formatter(const std::vector<TextArgument>& arguments) : arguments_(arguments) {}

    std::string format(std::string_view pattern) {
        std::string out;
        for (std::size_t i = 0; i < pattern.size();) {
            const std::string_view rest = pattern.substr(i);
            if (rest.starts_with("%%")) {
                out += '%';
                i += 2;
            } else if (rest.starts_with("%lld") && fill<std::int64_t>(out)) {
                i += 4;
            } else if (rest.starts_with("%@") && fill<std::string>(out)) {
                i += 2;
            } else {
                out += pattern[i++];
            }
        }
        return out;
    }

  private:
    // Appends the next argument when it has the placeholder's type; otherwise the placeholder
    // stays as written and the argument waits for one that fits.
    template <typename T>
    bool fill(std::string& out) {
        if (next_ >= arguments_.size()) return false;
        const T* value = std::get_if<T>(&arguments_[next_]);
        if (!value) return false;
        ++next_;
        if constexpr (std::is_same_v<T, std::string>) {
            out += *value;
        } else {
            out += std::to_string(*value);
        }
        return true;
    }

    const std::vector<TextArgument>& arguments_;
    std::size_t next_ = 0;
};

void append(std::vector<TextRun>& runs, std::string text, bool bold) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().bold == bold) {
        runs.back().text += text;
    } else {
        runs.push_back(TextRun{std::move(text), bold});
    }
}

}  // namespace

std::vector<TextRun> resolveText(const Text& text, const StringTable& table) {
    std::vector<TextRun> runs;
    if (text.verbatim) {
        append(runs, text.key, false);
        return runs;
    }
    const std::string pattern = table(text.key);
    const std::string_view rest(pattern);
    Formatter formatter(text.arguments);
    std::size_t start = 0;
    while (start < rest.size()) {
        const std::size_t open = rest.find(kBoldMark, start);
        const std::size_t close = open == std::string_view::npos
                                      ? std::string_view::npos
                                      : rest.find(kBoldMark, open + kBoldMark.size() + 1);
        if (close == std::string_view::npos) {
            append(runs, formatter.format(rest.substr(start)), false);
            break;
        }
        const std::size_t inner = open + kBoldMark.size();
        append(runs, formatter.format(rest.substr(start, open - start)), false);
        append(runs, formatter.format(rest.substr(inner, close - inner)), true);
        start = close + kBoldMark.size();
    }
    return runs;
}

std::string plainText(const Text& text, const StringTable& table) {
    std::string out;
    for (const TextRun& run : resolveText(text, table)) out += run.text;
    return out;
}

}  // namespace tarvello::ui
