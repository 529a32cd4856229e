#pragma once
// Helpers of the message-file tests: compiled files made with the compiler's writer,
// written to a temporary folder, and the reader's error texts captured.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "XmxWriter.h"
#include "app/msgfile/MessageFile.h"
#include "support/TempDir.h"

namespace XmxTest {

inline std::vector<std::string>& errors()
{
    static std::vector<std::string> e;
    return e;
}

inline void captureError(const char* text) { errors().push_back(text); }

// Error numbers reported since the last clear, in order.
inline std::vector<int> errorNumbers()
{
    std::vector<int> out;
    for (const std::string& e : errors()) {
        int n = -1;
        if (std::sscanf(e.c_str(), "XMFLIB :%d", &n) == 1)
            out.push_back(n);
    }
    return out;
}

// Files written by a test run are removed when the program ends.
using fwtest::tempPath;

inline std::string writeFile(const std::string& name, const std::vector<unsigned char>& bytes)
{
    std::string path = tempPath(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline void put16(std::vector<unsigned char>& v, std::size_t at, int value)
{
    v[at] = static_cast<unsigned char>(value & 0xFF);
    v[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

inline void put32(std::vector<unsigned char>& v, std::size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        v[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

inline Xmx::MessageRecord rec(const char* text, uint8_t type = 1)
{
    Xmx::MessageRecord r;
    r.type = type;
    r.text = text;
    return r;
}

// A small file: module 0 has 1..3, module 2 has 1, 2 and 4 (3 missing) and 12,
// module 5 has one plain, one wide and one text of an unknown type.
inline Xmx::Writer::Messages sampleMessages()
{
    Xmx::Writer::Messages m;
    m[0][1] = rec("First");
    m[0][2] = rec("Second");
    m[0][3] = rec("\nThird message.\n");
    m[2][1] = rec("Two-one");
    m[2][2] = rec("Two-two");
    m[2][4] = rec("Two-four");
    m[2][12] = rec("Two-twelve");
    m[5][1] = rec("Plain", 7);
    m[5][2] = rec("Wide", 9);
    m[5][3] = rec("Other", 3);
    return m;
}

inline Xmx::WriterOptions perBlock(int n)
{
    Xmx::WriterOptions o;
    o.perBlock = n;
    return o;
}

inline std::vector<unsigned char> build(const Xmx::Writer::Messages& m, const Xmx::WriterOptions& o = {},
                                        Xmx::WriterLayout* layout = nullptr)
{
    std::vector<unsigned char> out;
    Xmx::Writer w;
    if (!w.build(m, o, out, layout))
        out.clear();
    return out;
}

}  // namespace XmxTest
