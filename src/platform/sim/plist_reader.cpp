#include "platform/sim/plist_reader.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tarvello::sim {

void plistFault(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

namespace {

// Deeper than any string table: a .stringsdict nests three dictionaries.
constexpr int kPlistDepth = 16;

class PlistReader {
  public:
    explicit PlistReader(std::string_view text) : text_(text) {}

    PlistValue document() {
        skipMarkup();
        const std::string open = tag();
        if (open != "plist" && !open.starts_with("plist "))
            fail("<" + open + "> where <plist> belongs");
        skipMarkup();
        PlistValue top = value(tag(), 0);
        skipMarkup();
        if (const std::string close = tag(); close != "/plist") {
            fail("<" + close + "> where </plist> belongs");
        }
        skipMarkup();
        if (position_ < text_.size()) fail("text after </plist>");
        return top;
    }

  private:
    [[noreturn]] void fail(const std::string& what) const { plistFault(line(), what); }

    int line() const {
        return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + position_, '\n'));
    }

    // Whitespace, the XML declaration, the document type and comments.
    void skipMarkup() {
        for (;;) {
            while (position_ < text_.size() &&
                   std::string_view(" \t\r\n").find(text_[position_]) != std::string_view::npos) {
                ++position_;
            }
            const std::string_view rest = text_.substr(position_);
            if (rest.starts_with("<?")) {
                skipPast("?>");
            } else if (rest.starts_with("<!--")) {
                skipPast("-->");
            } else if (rest.starts_with("<!")) {
                skipPast(">");
            } else {
                return;
            }
        }
    }

    void skipPast(std::string_view end) {
        const std::size_t found = text_.find(end, position_);
        if (found == std::string_view::npos) fail("no " + std::string(end) + " to end the markup");
        position_ = found + end.size();
    }

    // The inside of the next tag: "dict", "/dict", "string/".
    std::string tag() {
        if (position_ >= text_.size()) fail("the document ends early");
        if (text_[position_] != '<') fail("text where a tag belongs");
        const std::size_t end = text_.find('>', position_);
        if (end == std::string_view::npos) fail("a tag without >");
        std::string inside(text_.substr(position_ + 1, end - position_ - 1));
        position_ = end + 1;
        return inside;
    }

    PlistValue value(const std::string& open, int depth) {
        if (depth > kPlistDepth) fail("nested deeper than " + std::to_string(kPlistDepth));
        PlistValue result;
        result.line = line();
        if (open == "string") {
            result.text = characters("string");
        } else if (open == "dict") {
            result.isDictionary = true;
            readEntries(result, depth);
        } else if (open == "dict/") {
            result.isDictionary = true;
        } else if (open != "string/") {
            fail("<" + open + "> where a string or a dictionary belongs");
        }
        return result;
    }

    void readEntries(PlistValue& dictionary, int depth) {
        for (;;) {
            skipMarkup();
            const std::string open = tag();
            if (open == "/dict") return;
            if (open != "key") fail("<" + open + "> where a <key> belongs");
            std::string key = characters("key");
            skipMarkup();
            const std::string next = tag();
            if (next == "/dict") fail("the key \"" + key + "\" has no value");
            dictionary.entries.push_back(PlistEntry{std::move(key), value(next, depth + 1)});
        }
    }

    // The text up to </element>, its entities replaced.
    std::string characters(const std::string& element) {
        const std::size_t end = text_.find('<', position_);
        if (end == std::string_view::npos) fail("<" + element + "> is never closed");
        std::string out = decode(text_.substr(position_, end - position_));
        position_ = end;
        if (tag() != "/" + element) fail("markup inside <" + element + ">");
        return out;
    }

    std::string decode(std::string_view raw) const {
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        for (std::size_t i = 0; i < raw.size();) {
            if (raw[i] != '&') {
                out += raw[i++];
                continue;
            }
            const auto* entity =
                std::find_if(std::begin(kEntities), std::end(kEntities),
                             [&](const auto& e) { return raw.substr(i).starts_with(e.first); });
            if (entity == std::end(kEntities)) {
                const std::size_t semicolon = raw.find(';', i);
                fail("unknown entity " +
                     std::string(raw.substr(i, semicolon == raw.npos ? 1 : semicolon - i + 1)));
            }
            out += entity->second;
            i += entity->first.size();
        }
        return out;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

}  // namespace

PlistValue readPlist(std::string_view text) {
    return PlistReader(text).document();
}

}  // namespace tarvello::sim
