/*
 * Derives a program title from a path and punctuates an error message, both byte by byte without
 * splitting multi-byte characters.
 */
#include "ShellText.h"

namespace layout {
namespace {

bool isUtf8Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::string applicationTitle(std::string_view executablePath)
{
    const auto separator = executablePath.find_last_of("/\\");
    std::string_view name = separator == std::string_view::npos ? executablePath
                                                                : executablePath.substr(separator + 1);
    // Without a dot, find gives npos and the whole name stays; a name starting with a dot gives an
    // empty title.
    name = name.substr(0, name.find('.'));

    std::string title(name);
    // Lower-casing ASCII only leaves multi-byte characters intact.
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z')
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
    }
    return title;
}

std::string errorBoxText(std::string_view message)
{
    std::string text(message);
    if (message.empty())
        return text;
    // Walks back to the last character's first byte: for "é" (C3 A9) it stops at C3, which is
    // above ".".
    std::size_t lead = message.size() - 1;
    while (lead > 0 && isUtf8Continuation(static_cast<unsigned char>(message[lead])))
        --lead;
    if (static_cast<unsigned char>(message[lead]) > '.')
        text += '.';
    return text;
}

} // namespace layout
