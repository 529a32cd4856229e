/*
 * Runs one input through the message-file reader: the bytes go to a temporary file, which is
 * opened and, if accepted, queried over a grid of module and message numbers before it is closed.
 * A null from messageOrDefault stops the process. File and reader are shared, so calls must not
 * overlap.
 */
#include "MessageFuzzTarget.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "app/msgfile/MessageFile.h"
#include "app/msgfile/XmxReader.h"
#include "support/TempDir.h"

namespace {

void ignoreError(const char*) {}

long g_opened = 0;

const std::string& fuzzPath()
{
    // Made once per process; each input then overwrites the same file.
    static const fwtest::TempDir dir;
    static const std::string path = dir.file("fuzz.xmx");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string& path = fuzzPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    if (openMessageFile(path.c_str(), ignoreError) == 0) {
        ++g_opened;
        const Xmx::Reader& r = Xmx::processReader();
        // The cap bounds the work when a file claims many modules. Below it, the loop's -1 and
        // modules are ids just outside both ends.
        const int modules = r.moduleCount() < 48 ? r.moduleCount() : 48;
        static const int numbers[] = {-1, 0, 1, 2, 3, 4, 5, 7, 9, 16, 17, 33, 100, 32767};
        // Twice over, so that texts are fetched again after unscrambling and drops.
        for (int pass = 0; pass < 2; ++pass)
            for (int m = -1; m <= modules; ++m)
                for (int n : numbers) {
                    int len = 0;
                    const char* t = getMessageText(m, n, &len);
                    if (t)
                        (void)std::strlen(t);  // every text ends inside the reader's memory
                    const char* d = messageOrDefault("default", m, n, &len);
                    if (!d)
                        __builtin_trap();
                    (void)std::strlen(d);
                }
    }
    closeMessageFile();
    return 0;
}

long xmxFuzzOpenedCount() { return g_opened; }
