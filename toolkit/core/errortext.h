#pragma once

#include <string>
#include <string_view>

namespace vz::toolkit {

// The line break of the error box's text: CR LF, as a Windows message box writes it.
inline constexpr std::string_view kBoxLineBreak = "\r\n";

// A message as the error box shows it: one full stop appended unless it is empty or already ends in one.
std::string withFullStop(std::string_view message);

// The whole text of the error box for an escaped error's message: the message with its full stop, an empty
// line, the sentence about OK and, on the next line, the sentence about Cancel.
std::string errorBoxText(std::string_view message);

} // namespace vz::toolkit
