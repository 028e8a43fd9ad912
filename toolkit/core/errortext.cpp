/*
 * Builds the error box's text by appending fixed sentences to the message, which first gets its
 * full stop.
 */
#include "toolkit/core/errortext.h"

namespace vz::toolkit {

namespace {

constexpr std::string_view kOkSentence = "Press OK to ignore and risk data corruption.";
constexpr std::string_view kCancelSentence = "Press Cancel to kill the program.";

} // namespace

std::string withFullStop(std::string_view message)
{
    std::string shown(message);
    // The empty test must come first, since back() on an empty string is undefined.
    if (!shown.empty() && shown.back() != '.')
        shown += '.';
    return shown;
}

std::string errorBoxText(std::string_view message)
{
    std::string text = withFullStop(message);
    // Three line breaks follow: two make the empty line, one parts the sentences.
    text.reserve(text.size() + 3 * kBoxLineBreak.size() + kOkSentence.size() + kCancelSentence.size());
    text += kBoxLineBreak;
    text += kBoxLineBreak;
    text += kOkSentence;
    text += kBoxLineBreak;
    text += kCancelSentence;
    return text;
}

} // namespace vz::toolkit
