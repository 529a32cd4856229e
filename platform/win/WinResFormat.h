#pragma once
// Layout of a compiled resource file (".res"), written by the resource compiler and read
// by LoadLibrary. All integers are 32-bit little-endian.
//
//   "FWRES" 0 2 0          magic and version (8 bytes)
//   u32 string count, then per string: u32 language, u32 id, u32 byte length, UTF-8 bytes
//                                        (no zero)
//   u32 named count, then per resource: u32 type length, type, u32 name length, name,
//                                        u32 data length, data
//
// Types and names are stored in upper case; strings are sorted by language, then id, and
// each (language, id) pair is unique. Languages are 16-bit language ids (1033 English).
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace WinResFormat {

constexpr char kMagic[8] = {'F', 'W', 'R', 'E', 'S', 0, 2, 0};
// The language of the default string table, used where a language lacks an entry.
constexpr std::uint32_t kDefaultLanguage = 1033;

struct Content {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> strings;         // (language, id)
    std::map<std::pair<std::string, std::string>, std::vector<std::uint8_t>> named; // (TYPE, NAME)
};

inline void putU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string write(const Content& c)
{
    std::string out(kMagic, sizeof kMagic);
    putU32(out, static_cast<std::uint32_t>(c.strings.size()));
    for (const auto& [key, text] : c.strings) {
        putU32(out, key.first);
        putU32(out, key.second);
        putU32(out, static_cast<std::uint32_t>(text.size()));
        out += text;
    }
    putU32(out, static_cast<std::uint32_t>(c.named.size()));
    for (const auto& [key, data] : c.named) {
        putU32(out, static_cast<std::uint32_t>(key.first.size()));
        out += key.first;
        putU32(out, static_cast<std::uint32_t>(key.second.size()));
        out += key.second;
        putU32(out, static_cast<std::uint32_t>(data.size()));
        out.append(reinterpret_cast<const char*>(data.data()), data.size());
    }
    return out;
}

// Reads a whole file image; false with a reason on any inconsistency (every length is
// checked against the bytes left).
inline bool read(const std::string& bytes, Content& c, std::string& error)
{
    size_t pos = 0;
    auto u32 = [&](std::uint32_t& v) {
        if (bytes.size() - pos < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
        pos += 4;
        return true;
    };
    auto str = [&](std::uint32_t n, std::string& s) {
        if (bytes.size() - pos < n)
            return false;
        s.assign(bytes, pos, n);
        pos += n;
        return true;
    };
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a resource file (bad signature)";
        return false;
    }
    pos = sizeof kMagic;
    std::uint32_t count;
    if (!u32(count)) {
        error = "truncated string table";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t language, id, n;
        std::string text;
        if (!u32(language) || !u32(id) || !u32(n) || !str(n, text)) {
            error = "truncated string " + std::to_string(i);
            return false;
        }
        if (language == 0 || language > 0xFFFF) {
            error = "bad language " + std::to_string(language) + " of string " + std::to_string(id);
            return false;
        }
        if (!c.strings.emplace(std::make_pair(language, id), text).second) {
            error = "duplicate string id " + std::to_string(id) + " in language " + std::to_string(language);
            return false;
        }
    }
    if (!u32(count)) {
        error = "truncated resource table";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t n;
        std::string type, name, data;
        if (!u32(n) || !str(n, type) || !u32(n) || !str(n, name) || !u32(n) || !str(n, data)) {
            error = "truncated resource " + std::to_string(i);
            return false;
        }
        c.named[{type, name}] = std::vector<std::uint8_t>(data.begin(), data.end());
    }
    if (pos != bytes.size()) {
        error = "trailing bytes after the resource table";
        return false;
    }
    return true;
}

} // namespace WinResFormat
