#include "JsonText.h"

#include "NumberText.h"
#include "UnicodeText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace fennick {

namespace {
// Stored files nest five levels at most (history > entry > data > items > row).
constexpr int maxDepth = 64;

void appendDouble(std::string &out, double x)
{
    if (!std::isfinite(x)) {
        out += "null"; // JSON has no spelling for these; readers take null as 0
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

// A string as nlohmann writes it; plain printable ASCII (every key, most
// values) needs no escaping, and dumping each through a serializer of its
// own cost more than the rest of the text.
void writeString(std::string &out, std::string_view text)
{
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; });
    if (!plain) {
        out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

void write(std::string &out, const Json &value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto &[key, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            writeString(out, key);
            out += ':';
            write(out, member);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto &element : value) {
            if (!first)
                out += ',';
            first = false;
            write(out, element);
        }
        out += ']';
        break;
    }
    case Json::value_t::number_float:
        appendDouble(out, value.get<double>());
        break;
    case Json::value_t::string:
        writeString(out, value.get_ref<const std::string &>());
        break;
    default:
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
        break;
    }
}

// Where a byte offset lies, as an editor shows it: "line 3, column 14"
// (columns count characters, not bytes).
std::string positionText(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < offset; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A JSON number too large for a double ("1e400"). nlohmann refuses the whole
// text for one, yet a stored value out of range is read leniently (as 0).
bool overflows(std::string_view token)
{
    const bool exponent = token.find_first_of("eE") != std::string_view::npos;
    if (!exponent && token.size() < 309)
        return false;
    const std::string copy(token);
    char *end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isinf(value);
}

// nlohmann's parser keeps its own stack, but the values it builds are
// destroyed and copied recursively, so refuse absurd nesting up front. A raw
// NUL byte is never valid JSON, yet the parser takes it for the end of input.
// Numbers too large for a double are noted for replacement by null.
std::optional<std::string> precheck(std::string_view text, std::vector<std::pair<std::size_t, std::size_t>> &huge)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            return positionText(text, i) + ": the text holds a NUL byte";
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return positionText(text, i) + ": nests more than 64 levels deep";
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i + 1;
            while (end < text.size() && std::string_view("0123456789.eE+-").find(text[end]) != std::string_view::npos)
                ++end;
            if (overflows(text.substr(i, end - i)))
                huge.emplace_back(i, end - i);
            i = end - 1;
        }
    }
    return std::nullopt;
}

std::string quotedSnippet(std::string_view text)
{
    std::string out;
    for (std::size_t pos = 0; pos < text.size() && out.size() < 24;) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, pos, c);
        if (length == 0 || c < 0x20) {
            out += '?';
            ++pos;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return "\u201c" + out + (text.size() > out.size() ? "\u2026" : "") + "\u201d";
}

// What nlohmann's "expected ..." says, in words.
std::string expectedText(std::string_view expected)
{
    if (expected == "string literal")
        return "a key in double quotes";
    if (expected == "'[', '{', or a literal")
        return "a value";
    if (expected == "end of input")
        return "the end of the text";
    std::string out;
    for (char c : expected)
        out += c == '\'' ? '"' : c;
    return out;
}

// nlohmann's parse errors as a person reads them: where (line and column),
// what was found there, and what should have been.
std::string describeParseError(std::string_view text, const Json::parse_error &e)
{
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return "the text is empty";
    std::string_view what = e.what();
    const std::size_t dash = what.find(" - ");
    std::string_view detail = dash == std::string_view::npos ? what : what.substr(dash + 3);
    std::string_view expected;
    if (const std::size_t at = detail.rfind("; expected "); at != std::string_view::npos) {
        expected = detail.substr(at + 11);
        detail = detail.substr(0, at);
    }
    if (const std::size_t at = detail.find("; last read: "); at != std::string_view::npos)
        detail = detail.substr(0, at);
    // e.byte counts the bytes read, up to and including the offending one.
    const std::size_t readEnd = std::min<std::size_t>(e.byte, text.size());
    std::string problem;
    std::size_t at = readEnd > 0 ? readEnd - 1 : 0;
    if (detail.starts_with("unexpected end of input")) {
        problem = "the text ends too early";
        at = text.size();
    } else if (detail == "invalid literal") {
        // The word that is not true, false, null, a number or a string.
        const auto breaksWord = [](char c) {
            return std::string_view(" \t\r\n[]{}:,\"").find(c) != std::string_view::npos;
        };
        if (at > 0 && breaksWord(text[at]))
            --at;
        while (at > 0 && !breaksWord(text[at - 1]))
            --at;
        std::size_t end = at;
        while (end < text.size() && (end == at || !breaksWord(text[end])))
            ++end;
        problem = "unexpected " + quotedSnippet(text.substr(at, end - at));
    } else if (detail.starts_with("invalid string: ")) {
        std::string_view why = detail.substr(16);
        if (why.starts_with("control character"))
            why = "a line break or control character must be written as an escape (such as \\n)";
        problem = "a string is broken: " + std::string(why);
    } else if (detail.starts_with("invalid number") || detail.starts_with("invalid literal")) {
        problem = "a number is written wrongly";
    } else if (detail == "unexpected number literal") {
        problem = "unexpected number";
    } else if (detail.starts_with("unexpected ")) {
        char32_t c = 0;
        problem = "unexpected " + quotedSnippet(text.substr(at, std::max<std::size_t>(1, decodeUtf8(text, at, c))));
    } else {
        problem = std::string(detail);
    }
    if (!expected.empty())
        problem += " (expected " + expectedText(expected) + ")";
    return positionText(text, at) + ": " + problem;
}
} // namespace

std::string toJsonText(const Json &value)
{
    std::string out;
    write(out, value);
    return out;
}

std::optional<Json> parseJsonText(std::string_view text, std::string *error)
{
    std::vector<std::pair<std::size_t, std::size_t>> huge;
    if (const auto problem = precheck(text, huge)) {
        if (error)
            *error = *problem;
        return std::nullopt;
    }
    std::string rewritten;
    if (!huge.empty()) {
        // Padded with blanks, so every later position stays where it was.
        rewritten.assign(text);
        for (const auto &[at, length] : huge)
            rewritten.replace(at, length, "null" + std::string(length - 4, ' '));
        text = rewritten;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error &e) {
        if (error)
            *error = describeParseError(text, e);
    } catch (const Json::exception &e) {
        if (error) {
            const std::string_view what = e.what();
            const std::size_t bracket = what.find("] ");
            *error = std::string(bracket == std::string_view::npos ? what : what.substr(bracket + 2));
        }
    }
    return std::nullopt;
}

std::string jsonPlainText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return value.get<std::string>();
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::number_float:
        return scriptNumberText(value.get<double>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::boolean:
        return value.dump();
    default:
        return toJsonText(value);
    }
}

void writeUnlessEmpty(Json &object, const char *key, const std::string &value)
{
    if (!value.empty())
        object[key] = value;
}

} // namespace fennick
