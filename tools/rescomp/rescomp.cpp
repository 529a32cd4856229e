// Resource compiler: turns a folder resources/<name>/ into a compiled resource file.
//
//   rescomp <source dir> <output file>
//
// The folder holds strings.txt, the string table of language 1033 (one string a line:
// decimal id, one TAB, the UTF-8 text with C escapes \n \t \\ \" ; lines starting with #
// are comments; blank lines are skipped), optionally the tables of other languages in
// strings.<language id>.txt (strings.1031.txt for German) in the same form, and
// named/<TYPE>/<NAME> files whose bytes become named resources.
// The output is written to a temporary file and renamed, so a failed run never leaves
// a half-written file behind.
#include <fileio/FileIoReplace.h>
#include <win/WinResFormat.h>

#include "TextSource.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool readStrings(const fs::path& file, std::uint32_t language, WinResFormat::Content& c)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << file.string() << ": cannot open\n";
        return false;
    }
    TextSrc::LineReader lines(in);
    std::string line, idText, escaped;
    bool ok = true;
    while (lines.next(line)) {
        const std::string where = file.string() + ":" + std::to_string(lines.lineNo()) + ": ";
        if (!TextSrc::splitAtTab(line, idText, escaped) || idText.empty()) {
            std::cerr << where << "expected <id><TAB><text>\n";
            ok = false;
            continue;
        }
        char* end = nullptr;
        errno = 0;
        const unsigned long id = std::strtoul(idText.c_str(), &end, 10);
        if (*end != '\0' || errno != 0 || id > 0xFFFFu || idText[0] == '-' || idText[0] == '+') {
            std::cerr << where << "bad string id '" << idText << "' (0 to 65535)\n";
            ok = false;
            continue;
        }
        std::string text, error;
        if (!TextSrc::unescape(escaped, text, TextSrc::Escapes::Basic, &error)) {
            std::cerr << where << error << "\n";
            ok = false;
            continue;
        }
        if (!c.strings.emplace(std::make_pair(language, static_cast<std::uint32_t>(id)), text).second) {
            std::cerr << where << "duplicate string id " << id << "\n";
            ok = false;
        }
    }
    return ok;
}

// The language of a table file: 1033 for strings.txt, n for strings.<n>.txt (1 to 65535),
// 0 for a file that is no string table.
std::uint32_t tableLanguage(const std::string& name)
{
    if (name == "strings.txt")
        return WinResFormat::kDefaultLanguage;
    const std::string prefix = "strings.", suffix = ".txt";
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long language = std::stoul(digits);
    return language <= 0xFFFF ? static_cast<std::uint32_t>(language) : 0;
}

bool readNamed(const fs::path& dir, WinResFormat::Content& c)
{
    std::error_code ec;
    for (const auto& typeDir : fs::directory_iterator(dir, ec)) {
        if (!typeDir.is_directory())
            continue;
        for (const auto& f : fs::directory_iterator(typeDir.path(), ec)) {
            if (!f.is_regular_file())
                continue;
            std::ifstream in(f.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            if (!in.good() && !in.eof()) {
                std::cerr << f.path().string() << ": cannot read\n";
                return false;
            }
            const std::string data = ss.str();
            c.named[{upper(typeDir.path().filename().string()), upper(f.path().filename().string())}] =
                std::vector<std::uint8_t>(data.begin(), data.end());
        }
    }
    if (ec) {
        std::cerr << dir.string() << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: rescomp <source dir> <output file>\n";
        return 2;
    }
    const fs::path src = argv[1], out = argv[2];
    std::error_code ec;
    if (!fs::is_directory(src, ec)) {
        std::cerr << src.string() << ": not a folder\n";
        return 1;
    }
    WinResFormat::Content content;
    bool ok = true;
    for (const auto& f : fs::directory_iterator(src, ec)) {
        const std::string name = f.path().filename().string();
        if (name.rfind("strings", 0) != 0 || !f.is_regular_file())
            continue;
        const std::uint32_t language = tableLanguage(name);
        if (language == 0) {
            std::cerr << f.path().string() << ": not a string table name (strings.txt or strings.<1-65535>.txt)\n";
            ok = false;
            continue;
        }
        ok = readStrings(f.path(), language, content) && ok;
    }
    if (fs::is_directory(src / "named", ec))
        ok = readNamed(src / "named", content) && ok;
    if (!ok)
        return 1;
    const std::string bytes = WinResFormat::write(content);
    if (out.has_parent_path())
        fs::create_directories(out.parent_path(), ec);
    std::string why;
    if (!FileIoReplace::write(out.string(), bytes, &why)) {
        std::cerr << out.string() << ": " << why << "\n";
        return 1;
    }
    return 0;
}
