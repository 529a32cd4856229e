/*
 * Turns line-based text into decoded entries in three separate steps. LineReader yields the next
 * meaningful line, splitAtTab cuts it into key and text, and unescape decodes the text. The caller
 * joins them and must split before decoding, because a decoded \t would look like the separator.
 */
#include "TextSource.h"

namespace TextSrc {

namespace {

// Answers -1 for a character that is no hex digit, which unescape also uses for a missing one.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character an escape letter stands for; false for a letter outside the set.
bool simpleEscape(char letter, Escapes set, char& c)
{
    switch (letter) {
    case 'n': c = '\n'; return true;
    case 't': c = '\t'; return true;
    case 'r': c = '\r'; return true;
    case '\\': c = '\\'; return true;
    case '"': c = '"'; return true;
    case '\'': c = '\''; return true;
    case '0': c = '\0'; return true;
    default: break;
    }
    if (set != Escapes::Extended)
        return false;
    switch (letter) {
    case 'a': c = '\a'; return true;
    case 'b': c = '\b'; return true;
    case 'f': c = '\f'; return true;
    case 'v': c = '\v'; return true;
    default: return false;
    }
}

}  // namespace

bool unescape(std::string_view in, std::string& out, Escapes set, std::string* error)
{
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    // The input must not view out, which is emptied here. After a failure out holds the part
    // decoded so far.
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i >= in.size())
            return fail("trailing backslash");
        char c = 0;
        if (simpleEscape(in[i], set, c)) {
            out += c;
        } else if (in[i] == 'x' && set == Escapes::Extended) {
            // Takes exactly two digits: \x41 gives 4 * 16 + 1 = 65, 'A', and a third digit would
            // be ordinary text.
            int hi = i + 1 < in.size() ? hexDigit(in[i + 1]) : -1;
            int lo = i + 2 < in.size() ? hexDigit(in[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return fail("bad \\x escape (two hex digits expected)");
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            return fail(std::string("unknown escape \\") + in[i]);
        }
    }
    return true;
}

bool LineReader::next(std::string& line)
{
    while (std::getline(in_, line)) {
        ++lineNo_;
        // Stripped before the empty test, so a line holding just a carriage return counts as
        // blank.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            return true;
    }
    return false;
}

bool splitAtTab(const std::string& line, std::string& key, std::string& text)
{
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return false;
    key = line.substr(0, tab);
    text = line.substr(tab + 1);
    return true;
}

}  // namespace TextSrc
