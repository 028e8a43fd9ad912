/*
 * Turns the text of a stored layout into entries that own their strings, and converts a value only
 * when it is asked for. parseLayout cuts the data into lines and gives each to a LineReader, which
 * takes words off the front and stores every key=value in a LayoutEntry as raw text with a quoted
 * flag. The typed getters check that flag and the form of the text later, so a wrong type shows up
 * on reading the key, not on parsing. Both stages report through LayoutError with the line number.
 */
#include "toolkit/core/layoutdescription.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace vz::toolkit {

namespace {

constexpr char kQuote = '"';
constexpr char kColourMark = '$';
constexpr std::size_t kColourDigits = 6;
constexpr int kHexRadix = 16;

[[noreturn]] void failAt(int line, const std::string &what) { throw LayoutError(line, what); }

// The carriage return counts as a blank because parseLayout splits at '\n' only; the CR of a CR LF
// ending would otherwise stick to the last word.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits one line into words; a quoted run is one word and keeps its quotes so that callers can tell.
class LineReader
{
public:
    LineReader(std::string_view line, int number) : m_rest(line), m_number(number) {}

    bool atEnd()
    {
        skipSpaces();
        return m_rest.empty();
    }

    // Stops before a blank or '=' and leaves it unread, so property can test for the '='. The
    // result may be empty, and it is a view into the layout data, which callers copy to keep.
    std::string_view bareWord()
    {
        skipSpaces();
        std::size_t end = 0;
        while (end < m_rest.size() && !isSpace(m_rest[end]) && m_rest[end] != '=')
            ++end;
        const auto word = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        return word;
    }

    // key=value, where value is a bare word or a quoted text.
    void property(LayoutEntry &entry)
    {
        const std::string key(bareWord());
        if (key.empty() || m_rest.empty() || m_rest.front() != '=')
            failAt(m_number, "expected key=value in the entry of " + entry.name());
        m_rest.remove_prefix(1);
        if (!m_rest.empty() && m_rest.front() == kQuote) {
            entry.set(key, quoted(), true);
            return;
        }
        // The value starts right after '='; a blank there means it is missing, and the word after
        // the blank belongs to the next key, not to this one.
        const bool valueFollows = !m_rest.empty() && !isSpace(m_rest.front());
        const std::string value(valueFollows ? bareWord() : std::string_view());
        if (value.empty())
            failAt(m_number, "no value for " + key + " in the entry of " + entry.name());
        entry.set(key, value, false);
    }

private:
    // Expects the opening quote at the front of m_rest. Each pass copies up to the next quote,
    // then looks one character further: for "a""b" the first pass adds a and one quote, the second
    // adds b and returns a"b.
    std::string quoted()
    {
        std::string text;
        m_rest.remove_prefix(1);
        for (;;) {
            const auto quote = m_rest.find(kQuote);
            if (quote == std::string_view::npos)
                failAt(m_number, "unterminated text");
            text.append(m_rest.substr(0, quote));
            m_rest.remove_prefix(quote + 1);
            if (m_rest.empty() || m_rest.front() != kQuote)
                return text;
            text += kQuote;  // a doubled quote stands for one
            m_rest.remove_prefix(1);
        }
    }

    void skipSpaces()
    {
        while (!m_rest.empty() && isSpace(m_rest.front()))
            m_rest.remove_prefix(1);
    }

    std::string_view m_rest;
    int m_number = 0;
};

template <typename T>
std::optional<T> readNumber(std::string_view text, int radix)
{
    T value{};
    const auto *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, radix);
    // from_chars stops quietly at the first character that does not fit, so the test against end
    // is what refuses 12px. A number too large for T sets ec.
    if (text.empty() || ec != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

LayoutError::LayoutError(int line, const std::string &what)
    : std::runtime_error("layout line " + std::to_string(line) + ": " + what)
{
}

LayoutEntry::LayoutEntry(std::string kind, std::string name, int line)
    : m_kind(std::move(kind)), m_name(std::move(name)), m_line(line)
{
}

bool LayoutEntry::has(std::string_view key) const { return m_values.find(key) != m_values.end(); }

void LayoutEntry::set(std::string key, std::string value, bool quoted)
{
    // A repeated key is an error, because emplace would silently keep the first value.
    if (has(key))
        failAt(m_line, key + " is set twice in the entry of " + m_name);
    m_values.emplace(std::move(key), Value{std::move(value), quoted});
}

// Goes through the map in key order, so with several unknown keys the alphabetically first is
// returned, not the leftmost on the line. The pointer refers to a key inside this entry and lives
// no longer than it.
const std::string *LayoutEntry::unknownKey(std::span<const std::string_view> known) const
{
    for (const auto &[key, value] : m_values) {
        if (std::find(known.begin(), known.end(), key) == known.end())
            return &key;
    }
    return nullptr;
}

const LayoutEntry::Value &LayoutEntry::value(std::string_view key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        fail(key, "is missing");
    return it->second;
}

void LayoutEntry::fail(std::string_view key, std::string_view what) const
{
    failAt(m_line, std::string(key) + " of " + m_name + " " + std::string(what));
}

int LayoutEntry::integer(std::string_view key) const
{
    const auto &v = value(key);
    // The quoted flag decides before the digits do: width=12 is read, width="12" is refused.
    const auto number = v.quoted ? std::nullopt : readNumber<int>(v.raw, 10);
    if (!number)
        fail(key, "is not a whole number");
    return *number;
}

bool LayoutEntry::boolean(std::string_view key) const
{
    const auto &v = value(key);
    if (!v.quoted && v.raw == "true")
        return true;
    if (!v.quoted && v.raw == "false")
        return false;
    fail(key, "is neither true nor false");
}

Colour LayoutEntry::colour(std::string_view key) const
{
    const auto &v = value(key);
    // The length is checked here because from_chars would also take fewer digits. $0000FF passes
    // with seven characters and gives 255, which is pure red.
    const bool shaped = !v.quoted && v.raw.size() == 1 + kColourDigits && v.raw.front() == kColourMark;
    const auto packed = shaped ? readNumber<std::uint32_t>(std::string_view(v.raw).substr(1), kHexRadix)
                               : std::nullopt;
    if (!packed)
        fail(key, "is not a colour $BBGGRR");
    return Colour(*packed);
}

const std::string &LayoutEntry::text(std::string_view key) const
{
    const auto &v = value(key);
    if (!v.quoted)
        fail(key, "is not a quoted text");
    return v.raw;
}

const std::string &LayoutEntry::word(std::string_view key) const
{
    const auto &v = value(key);
    if (v.quoted)
        fail(key, "is not a bare word");
    return v.raw;
}

LayoutDescription parseLayout(std::string_view data)
{
    std::optional<LayoutEntry> window;
    std::vector<LayoutEntry> controls;
    // Counts every line from 1, blank and comment lines too, so that messages match the line in
    // the data.
    int number = 0;
    while (!data.empty()) {
        const auto newline = data.find('\n');
        const auto line = data.substr(0, newline);
        // Without a final newline the rest of the data is the last line; removing all of it ends
        // the loop.
        data.remove_prefix(newline == std::string_view::npos ? data.size() : newline + 1);
        ++number;

        LineReader reader(line, number);
        // A comment line is one whose first non-blank character is also its first '#'. With two
        // leading blanks both positions are 2; a '#' inside a later value comes after the first
        // word, so that line is kept.
        if (reader.atEnd() || line.find_first_not_of(" \t") == line.find('#'))
            continue;
        std::string kind(reader.bareWord());
        std::string name(reader.bareWord());
        // The name is also empty when '=' directly follows the first word, as bareWord does not
        // step over it.
        if (name.empty())
            failAt(number, "an entry needs a kind and a name");
        LayoutEntry entry(std::move(kind), std::move(name), number);
        while (!reader.atEnd())
            reader.property(entry);

        // Position alone makes an entry the window: the first one is taken whatever its kind says.
        if (!window)
            window.emplace(std::move(entry));
        else
            controls.push_back(std::move(entry));
    }
    if (!window)
        throw LayoutError("the layout holds no window entry");
    return LayoutDescription{std::move(*window), std::move(controls)};
}

} // namespace vz::toolkit
