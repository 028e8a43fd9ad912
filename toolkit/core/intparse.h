#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vz::toolkit {

// Thrown for a text that is not an acceptable integer. The message quotes the whole text.
class ConvertError : public std::runtime_error
{
public:
    explicit ConvertError(std::string_view text);
};

// The message of a ConvertError for `text`: "\"" + text + "\" is an invalid integer".
std::string invalidIntegerMessage(std::string_view text);

// Reads `text` (bytes, UTF-8) as a 32-bit signed integer; nullopt when it is not acceptable.
std::optional<std::int32_t> tryParseInt(std::string_view text) noexcept;

// As tryParseInt, but throws ConvertError for a text that is not acceptable.
std::int32_t parseInt(std::string_view text);

} // namespace vz::toolkit
