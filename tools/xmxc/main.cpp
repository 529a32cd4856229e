// xmxc: compiles message sources into a compiled message file.
//   xmxc -o OUTPUT [-p MESSAGES_PER_BLOCK] [-b BUDGET] [-r MODULE:BLOCK]... INPUT...
// An INPUT folder contributes every *.msg file in it, in name order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fileio/FileIoReplace.h>

#include "MessageSource.h"
#include "XmxWriter.h"

namespace fs = std::filesystem;

namespace {

// Returns 2 so that callers can tell a bad command line from a failed compile or write, which
// exits with 1.
int usage()
{
    std::fprintf(stderr,
                 "usage: xmxc -o OUTPUT [-p MESSAGES_PER_BLOCK] [-b BUDGET] [-r MODULE:BLOCK]... INPUT...\n");
    return 2;
}

// Accepts a whole decimal string only: "12" passes, while "12x" stops strtol at the x and fails.
// On overflow strtol clamps and still consumes the digits, so the range checks are left to the
// caller.
bool toInt(const char* s, long& v)
{
    char* end = nullptr;
    v = std::strtol(s, &end, 10);
    // The last test rejects an empty string, where strtol consumes nothing and end already points
    // at the terminator.
    return end && *end == '\0' && end != s;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output;
    Xmx::WriterOptions options;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        long v = 0;
        if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (a == "-p" && i + 1 < argc) {
            if (!toInt(argv[++i], v) || v <= 0 || v > 0x7FFF)
                return usage();
            options.perBlock = static_cast<int>(v);
        } else if (a == "-b" && i + 1 < argc) {
            // The value is taken before any dash test, so "-b -1" reads as a number and not as an
            // option.
            if (!toInt(argv[++i], v) || v < -1 || v > 0x7FFFFFFF)
                return usage();
            options.budget = static_cast<int32_t>(v);
        } else if (a == "-r" && i + 1 < argc) {
            std::string moduleBlock = argv[++i];
            std::size_t colon = moduleBlock.find(':');
            // For "3:12" m becomes 3 and b 12. "3:" fails on its empty second half, and "3:1:2"
            // fails because "1:2" is not a whole number.
            long m = 0, b = 0;
            if (colon == std::string::npos || !toInt(moduleBlock.substr(0, colon).c_str(), m) ||
                !toInt(moduleBlock.substr(colon + 1).c_str(), b) || m < 0 || b < 0)
                return usage();
            options.resident.insert({static_cast<int>(m), static_cast<int>(b)});
        } else if (!a.empty() && a[0] == '-') {
            // Also reached by a known option that comes last without its value, because the
            // branches above require i + 1 < argc.
            return usage();
        } else {
            inputs.push_back(a);
        }
    }
    if (output.empty() || inputs.empty())
        return usage();

    std::vector<std::string> files;
    for (const std::string& in : inputs) {
        // With an error code a missing path yields false instead of throwing, so it goes on to
        // addFile like a plain file.
        std::error_code ec;
        if (fs::is_directory(in, ec)) {
            std::vector<std::string> found;
            for (const auto& e : fs::directory_iterator(in, ec))
                if (e.is_regular_file() && e.path().extension() == ".msg")
                    found.push_back(e.path().string());
            // Directory iteration order is unspecified; sorting keeps the order of addFile calls
            // the same across file systems. Only this folder's files are sorted, so the inputs
            // keep their command-line order.
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else {
            files.push_back(in);
        }
    }

    Xmx::MessageSource source;
    for (const std::string& f : files)
        source.addFile(f);
    // Checked after every file has been added, so one run reports the errors of all sources.
    if (!source.errors().empty()) {
        for (const std::string& e : source.errors())
            std::fprintf(stderr, "xmxc: %s\n", e.c_str());
        return 1;
    }

    std::vector<unsigned char> image;
    Xmx::Writer writer;
    if (!writer.build(source.messages(), options, image)) {
        std::fprintf(stderr, "xmxc: %s\n", writer.error().c_str());
        return 1;
    }
    // A failed run never leaves half a file.
    std::string why;
    if (!FileIoReplace::write(output, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
                              &why)) {
        std::fprintf(stderr, "xmxc: cannot write '%s': %s\n", output.c_str(), why.c_str());
        return 1;
    }
    return 0;
}
