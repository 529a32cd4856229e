#include "MessageSource.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace Xmx {

namespace {

bool parseNumber(const std::string& s, int& value)
{
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    value = std::stoi(s);
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool MessageSource::unescape(const std::string& in, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= in.size())
            return false;
        switch (in[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '\'': out += '\''; break;
        case 'x': {
            int hi = i + 1 < in.size() ? hexDigit(in[i + 1]) : -1;
            int lo = i + 2 < in.size() ? hexDigit(in[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

bool MessageSource::addFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors_.push_back(path + ": cannot be read");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return addText(text.str(), path);
}

bool MessageSource::addText(const std::string& text, const std::string& name)
{
    const std::size_t errorsBefore = errors_.size();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int module = -1;
    auto fail = [&](const std::string& why) { errors_.push_back(name + ":" + std::to_string(lineNo) + ": " + why); };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '@') {
            std::istringstream words(line);
            std::string directive, number;
            words >> directive >> number;
            if (directive != "@module" || !parseNumber(number, module) || module > 0x7FFF) {
                fail("expected '@module <number>'");
                module = -1;
            }
            continue;
        }
        std::size_t tab = line.find('\t');
        int number = 0;
        if (tab == std::string::npos || !parseNumber(line.substr(0, tab), number)) {
            fail("expected '<number><TAB><text>'");
            continue;
        }
        if (module < 0) {
            fail("message before any '@module' line");
            continue;
        }
        if (number < 1 || number > 0x7FFF) {
            fail("message number out of range 1..32767");
            continue;
        }
        MessageRecord record;
        if (!unescape(line.substr(tab + 1), record.text)) {
            fail("bad escape sequence");
            continue;
        }
        if (record.text.find('\0') != std::string::npos) {
            fail("a message text cannot hold a NUL character");
            continue;
        }
        std::string here = name + ":" + std::to_string(lineNo);
        auto [it, fresh] = where_.emplace(std::make_pair(module, number), here);
        if (!fresh) {
            fail("message " + std::to_string(module) + ":" + std::to_string(number) + " already defined at " +
                 it->second);
            continue;
        }
        messages_[module][number] = std::move(record);
    }
    return errors_.size() == errorsBefore;
}

}  // namespace Xmx
