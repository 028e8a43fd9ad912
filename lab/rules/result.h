#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

// What an action the user asked for gives back: its value, or why it was refused. The program shows a
// refusal in a box and changes nothing, so a refusal is a value, not an exception.
namespace vz::lab {

// Why an action was refused: one or two plain English sentences, shown as they are.
struct Refusal
{
    std::string reason;

    friend bool operator==(const Refusal&, const Refusal&) = default;
};

template <typename T, typename Error = Refusal>
class Result
{
public:
    Result(T value) : m_outcome(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_outcome(std::in_place_index<1>, std::move(error)) {}

    bool hasValue() const { return m_outcome.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Asking a refusal for its value, or a value for its refusal, is a fault of the caller.
    const T& value() const
    {
        if (!hasValue())
            throw std::logic_error("a refused action has no value: " + describe(std::get<1>(m_outcome)));
        return std::get<0>(m_outcome);
    }
    const Error& error() const
    {
        if (hasValue())
            throw std::logic_error("an action that was not refused has no reason");
        return std::get<1>(m_outcome);
    }

    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }

private:
    static std::string describe(const Error& error) { return error.reason; }

    std::variant<T, Error> m_outcome;
};

} // namespace vz::lab
