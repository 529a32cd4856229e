/*
 * Collects numbered messages from files or texts into one map by module and number. Both entry
 * points feed addStream, which reads line by line: an '@module' line sets the current module and
 * later messages go under it. A bad line is recorded in errors_ and reading goes on, so one run
 * reports many faults. Messages, their places of definition and errors accumulate over calls.
 */
#include "MessageSource.h"

#include "TextSource.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace Xmx {

namespace {

bool parseNumber(const std::string& s, int& value)
{
    // Nine digits at most (999999999) fit an int, so stoi cannot throw. On failure value is left
    // as it was.
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    value = std::stoi(s);
    return true;
}

}  // namespace

bool MessageSource::addFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors_.push_back(path + ": cannot be read");
        return false;
    }
    return addStream(in, path);
}

bool MessageSource::addText(const std::string& text, const std::string& name)
{
    std::istringstream in(text);
    return addStream(in, name);
}

bool MessageSource::addStream(std::istream& in, const std::string& name)
{
    // Errors of earlier calls do not count against this one. Good messages stay stored even when
    // the answer is false.
    const std::size_t errorsBefore = errors_.size();
    TextSrc::LineReader lines(in);
    std::string line, key, escaped;
    // Starts afresh for each stream, so a module does not carry over from the previous file.
    int module = -1;
    auto fail = [&](const std::string& why) {
        errors_.push_back(name + ":" + std::to_string(lines.lineNo()) + ": " + why);
    };
    while (lines.next(line)) {
        if (line[0] == '@') {
            std::istringstream words(line);
            std::string directive, number;
            words >> directive >> number;
            if (directive != "@module" || !parseNumber(number, module) || module > 0x7FFF) {
                fail("expected '@module <number>'");
                // Messages after a bad directive are refused instead of landing in the previous
                // module.
                module = -1;
            }
            continue;
        }
        int number = 0;
        if (!TextSrc::splitAtTab(line, key, escaped) || !parseNumber(key, number)) {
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
        if (!TextSrc::unescape(escaped, record.text, TextSrc::Escapes::Extended)) {
            fail("bad escape sequence");
            continue;
        }
        if (record.text.find('\0') != std::string::npos) {
            fail("a message text cannot hold a NUL character");
            continue;
        }
        std::string here = name + ":" + std::to_string(lines.lineNo());
        // where_ spans all added sources, so a duplicate in another file is caught too; the first
        // definition stays.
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
