#include "sketch/commands/FwDimKeyword.h"

#include "app/msgfile/MessageFile.h"

#include <cctype>

namespace FwDimKeyword {

namespace {
// Work copies are held to this length, so longer texts compare on their start.
constexpr std::size_t kWorkLength = 135;

std::string upper(std::string s)
{
    if (s.size() > kWorkLength)
        s.resize(kWorkLength);
    // Bytes of multibyte characters (high bit set) are left as they are.
    for (char& c : s)
        if ((static_cast<unsigned char>(c) & 0x80) == 0)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return std::string();
    const std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}
} // namespace

int isKeyWord(const std::string& keyword, const std::string& input)
{
    // The shortest accepted abbreviation runs to the first capital letter.
    std::size_t minimum = 1;
    for (std::size_t i = 0; i < keyword.size() && i < kWorkLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(keyword[i]);
        if ((c & 0x80) == 0 && std::isupper(c) != 0) {
            minimum = i + 1;
            break;
        }
    }
    const std::string in = upper(trimmed(input));
    std::string key = upper(keyword);
    for (std::size_t length = key.size(); length >= minimum && length > 0; --length) {
        if (length < in.size())
            return 0;
        if (length == 1 && key[0] == '_')
            return 0;
        key.resize(length);
        if (key == in)
            return 1;
    }
    return 0;
}

int recognise(const Keyword* table, int count, const std::string& input)
{
    for (int i = 0; i < count; ++i) {
        const Keyword& k = table[i];
        if (isKeyWord(k.globalAbbreviation, input) || isKeyWord(k.global, input) ||
            isKeyWord(messageOrDefault(k.localAbbreviation, 130, k.localAbbreviationMsg), input) ||
            isKeyWord(messageOrDefault(k.local, 130, k.localMsg), input))
            return i;
    }
    return -1;
}

} // namespace FwDimKeyword
