#pragma once

#include "toolkit/core/colour.h"

#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vz::toolkit {

// Thrown for layout data that cannot be read; the message names the line and what is wrong.
class LayoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    // "layout line <line>: <what>"
    LayoutError(int line, const std::string &what);
};

// One entry of a window's stored layout: the window itself or one of its controls.
// Each line of the data reads `kind name key=value ...`; a value is a whole number, a colour `$BBGGRR`
// (six hexadecimal digits of a packed Colour, see colour.h), a "quoted text" (a doubled quote stands for
// one) or a bare word.
class LayoutEntry
{
public:
    LayoutEntry(std::string kind, std::string name, int line);

    const std::string &kind() const { return m_kind; }
    const std::string &name() const { return m_name; }
    int line() const { return m_line; }

    bool has(std::string_view key) const;
    int integer(std::string_view key) const;
    bool boolean(std::string_view key) const;
    Colour colour(std::string_view key) const;
    const std::string &text(std::string_view key) const;  // a quoted text
    const std::string &word(std::string_view key) const;  // a bare word, such as a handler name

    // The first key this entry sets that is not among `known`, or nullptr; nothing is copied.
    const std::string *unknownKey(std::span<const std::string_view> known) const;

    void set(std::string key, std::string value, bool quoted);

private:
    struct Value
    {
        std::string raw;
        bool quoted = false;
    };
    const Value &value(std::string_view key) const;
    [[noreturn]] void fail(std::string_view key, std::string_view what) const;

    std::string m_kind;
    std::string m_name;
    int m_line = 0;
    std::map<std::string, Value, std::less<>> m_values;
};

// A window's stored layout: the window's own entry, then its controls in creation order.
struct LayoutDescription
{
    LayoutEntry window;
    std::vector<LayoutEntry> controls;
};

// Reads layout data; '#' starts a comment line. Throws LayoutError for anything it cannot read.
LayoutDescription parseLayout(std::string_view data);

} // namespace vz::toolkit
