// Resource compiler: turns a folder resources/<name>/ into a compiled resource file.
//
//   rescomp <source dir> <output file>
//
// The folder holds strings.txt (one string a line: decimal id, one TAB, the text with C
// escapes \n \t \\ \" ; lines starting with # are comments; blank lines are skipped)
// and, optionally, named/<TYPE>/<NAME> files whose bytes become named resources.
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

bool readStrings(const fs::path& file, WinResFormat::Content& c)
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
        if (!c.strings.emplace(static_cast<std::uint32_t>(id), text).second) {
            std::cerr << where << "duplicate string id " << id << "\n";
            ok = false;
        }
    }
    return ok;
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
    if (fs::exists(src / "strings.txt", ec))
        ok = readStrings(src / "strings.txt", content) && ok;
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
