#include "JsonText.h"

#include "NumberText.h"

#include <charconv>
#include <cmath>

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
            out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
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
    default:
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
        break;
    }
}

// nlohmann's parser keeps its own stack, but the values it builds are
// destroyed and copied recursively, so refuse absurd nesting up front. A raw
// NUL byte is never valid JSON, yet the parser takes it for the end of input.
const char *precheck(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            return "JSON text holds a NUL byte";
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return "JSON nests more than 64 levels deep";
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return nullptr;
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
    if (const char *problem = precheck(text)) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception &e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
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

} // namespace fennick
