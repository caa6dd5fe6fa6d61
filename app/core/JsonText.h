#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace fennick {

using Json = nlohmann::ordered_json;

// Compact UTF-8 JSON: no white space, keys in insertion order, doubles in
// their shortest round-trip form with ".0" on integral values (2400.0).
std::string toJsonText(const Json &value);

// Parses JSON text. Text that is not JSON, nests deeper than any stored file
// can, or holds malformed UTF-8 gives nothing and a reason in `error`.
std::optional<Json> parseJsonText(std::string_view text, std::string *error = nullptr);

// The plain text of a JSON scalar as scripting languages print it: strings
// as they are, numbers as their digits, true/false, "" for null.
std::string jsonPlainText(const Json &value);

// Sets `key` unless `value` is empty: keys newer than the first stored form
// are written only when set, so a document that leaves them empty is stored
// as before they existed.
void writeUnlessEmpty(Json &object, const char *key, const std::string &value);

} // namespace fennick
