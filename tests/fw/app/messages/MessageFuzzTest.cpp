// A bounded fuzz run of the message-file reader inside the normal test suite: a
// small deterministic mutator over seed files (valid ones and damaged variants).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "MessageFuzzTarget.h"
#include "XmxTestFile.h"
#include "app/msgfile/XmxFormat.h"
#include "app/msgfile/XmxScramble.h"

using namespace XmxTest;

namespace {

// Xorshift generator: equal seeds give equal runs. A state of 0 would stay 0 through every shift
// and xor, so seed 0 is replaced by 1.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 1) {}
    uint64_t next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    // Gives 0 to n - 1, and 0 for an empty range instead of dividing by zero.
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }

private:
    uint64_t s_;
};

// The layout describes the undamaged bytes. Once a mutation has cut or inserted something its
// offsets may point elsewhere or past the end, so mutate checks them against the current size.
struct Seed {
    std::vector<unsigned char> bytes;
    Xmx::WriterLayout layout;
};

// Mostly the edges of signed and unsigned 8-, 16- and 32-bit fields, where range checks and sign
// handling change their result.
const int32_t kInteresting[] = {0, 1, -1, 2, 7, 8, 9, 199, 200, 0x7F, 0x80, 0xFF, 0x7FFF, -0x8000, 0xFFFF,
                                0x10000, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u), 1536, 4096, 3584};

// The trailer is the last kTrailerSize bytes: a 32-bit length, then the three signature bytes in
// encoded form. A shorter file is grown first, since the subtraction below would wrap around.
void writeTrailer(std::vector<unsigned char>& f, int32_t length)
{
    if (f.size() < Xmx::kTrailerSize)
        f.resize(Xmx::kTrailerSize);
    std::size_t t = f.size() - Xmx::kTrailerSize;
    put32(f, t, length);
    for (int i = 0; i < 3; ++i)
        f[t + 4 + static_cast<std::size_t>(i)] = Xmx::encodeSignatureByte(static_cast<uint8_t>(Xmx::kSignature[i]));
}

// Applies one to four random changes to f in place, choosing fields through the seed's layout. The
// same generator state gives the same damage.
void mutate(std::vector<unsigned char>& f, const Seed& seed, Rng& rng)
{
    const std::size_t base = static_cast<std::size_t>(seed.layout.base);
    const int steps = 1 + static_cast<int>(rng.below(4));
    // Truncation can leave nothing, and the cases below index with rng.below(f.size()), which
    // needs at least one byte.
    for (int s = 0; s < steps && !f.empty(); ++s) {
        const int32_t value = kInteresting[rng.below(std::size(kInteresting))];
        switch (rng.below(8)) {
        case 0:
            f[rng.below(f.size())] ^= static_cast<unsigned char>(1u << rng.below(8));
            break;
        case 1:
            f[rng.below(f.size())] = static_cast<unsigned char>(value);
            break;
        case 2: {  // a header word
            std::size_t at = base + static_cast<std::size_t>(Xmx::kWordsOffset + 4 * rng.below(16));
            // An earlier step may have cut the file before this word.
            if (at + 4 <= f.size())
                put32(f, at, value);
            break;
        }
        case 3: {  // a field of the index or offset table
            std::size_t first = base + static_cast<std::size_t>(seed.layout.indexOffset);
            std::size_t end = base + static_cast<std::size_t>(seed.layout.blockOffsets.empty()
                                                                   ? seed.layout.offsetTableOffset
                                                                   : seed.layout.blockOffsets[0]);
            // Keeps even a 16-bit write inside the tables: with 100 bytes between first and end,
            // the offset is 0 to 97, so the write ends at byte 98 at the latest. A 32-bit write
            // needs its own check.
            if (end > first + 2 && end <= f.size()) {
                std::size_t at = first + rng.below(end - first - 2);
                if (rng.below(2) && at + 4 <= end)
                    put32(f, at, value);
                else
                    put16(f, at, value);
            }
            break;
        }
        case 4: {  // inside a block: record numbers, types and lengths
            if (seed.layout.blockOffsets.empty())
                break;
            std::size_t at = base + static_cast<std::size_t>(
                                        seed.layout.blockOffsets[rng.below(seed.layout.blockOffsets.size())]) +
                             rng.below(24);
            // Writes either the lowest or the second byte of the value, so a 16-bit edge can reach
            // a one-byte field from both halves.
            if (at < f.size())
                f[at] = static_cast<unsigned char>(value >> (8 * rng.below(2)));
            break;
        }
        case 5:
            // The + 1 lets the new size be anything from 0 to the present size, never more.
            f.resize(rng.below(f.size() + 1));
            break;
        case 6: {  // duplicate a chunk somewhere
            std::size_t from = rng.below(f.size());
            std::size_t n = std::min<std::size_t>(rng.below(64) + 1, f.size() - from);
            // Copied out first, because a vector must not be given its own iterators as the range
            // to insert.
            std::vector<unsigned char> chunk(f.begin() + static_cast<long>(from), f.begin() + static_cast<long>(from + n));
            f.insert(f.begin() + static_cast<long>(rng.below(f.size())), chunk.begin(), chunk.end());
            break;
        }
        default:  // a raw trailer length
            writeTrailer(f, value);
            break;
        }
    }
    // Mostly keep a valid trailer so that the run reaches past the trailer check.
    if (rng.below(4) != 0 && f.size() >= Xmx::kTrailerSize) {
        // This length reaches from the trailer back to base, so the data block is found at its old
        // start even after bytes were cut or added. The trailer overwrites the last bytes of the
        // file.
        int64_t maxLength = static_cast<int64_t>(f.size()) - Xmx::kTrailerSize - static_cast<int64_t>(base);
        if (maxLength > 0)
            writeTrailer(f, static_cast<int32_t>(maxLength));
    }
}

std::vector<Seed> seeds()
{
    std::vector<Seed> out;
    auto add = [&](const Xmx::Writer::Messages& m, const Xmx::WriterOptions& o) {
        Seed s;
        s.bytes = build(m, o, &s.layout);
        out.push_back(std::move(s));
    };
    add(sampleMessages(), {});
    Xmx::WriterOptions small;
    small.perBlock = 2;
    small.budget = 60;
    small.resident = {{0, 0}, {2, 1}};
    add(sampleMessages(), small);
    Xmx::Writer::Messages many;
    // The step leaves gaps that differ by module: 1, 2, 3 for module 0, then 1, 3, 5 and 1, 4, 7.
    // Types are mixed by number, with 5 tested before 7, so 35 gets type 7 and not 9.
    for (int m = 0; m < 12; ++m)
        for (int n = 1; n <= 40; n += 1 + m % 3)
            many[m][n] = rec(("text " + std::to_string(m) + ":" + std::to_string(n)).c_str(),
                             static_cast<uint8_t>(n % 5 == 0 ? 7 : n % 7 == 0 ? 9 : 1));
    Xmx::WriterOptions withPrefix;
    withPrefix.perBlock = 5;
    withPrefix.budget = 300;
    withPrefix.prefix = "leading bytes that are never read";
    add(many, withPrefix);
    return out;
}

}  // namespace

TEST(MessageFuzz, SeedsAreAcceptedByTheTarget)
{
    for (const Seed& s : seeds()) {
        ASSERT_FALSE(s.bytes.empty());
        EXPECT_EQ(0, LLVMFuzzerTestOneInput(s.bytes.data(), s.bytes.size()));
    }
    // With size 0 the target never touches the null pointer and opens an empty file.
    EXPECT_EQ(0, LLVMFuzzerTestOneInput(nullptr, 0));
}

// Base 0 lets the value be written in decimal or as 0x hex. An unset or empty variable gives the
// fallback.
static long envNumber(const char* name, long fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 0) : fallback;
}

// Thousands of mutated files: none may crash or hang the reader. Deterministic
// (fixed seed), with a time cap so that a slow machine still finishes. Longer runs
// by hand: FW_XMX_FUZZ_RUNS=<count> FW_XMX_FUZZ_SEED=<seed>.
TEST(MessageFuzz, MutatedFilesNeverCrashTheReader)
{
    const std::vector<Seed> all = seeds();
    Rng rng(static_cast<uint64_t>(envNumber("FW_XMX_FUZZ_SEED", 0x5EED1234ABCD)));
    const long maxRuns = envNumber("FW_XMX_FUZZ_RUNS", 10000);
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    // The counter runs for the whole process and may already include the seed test, so only the
    // difference belongs to this run.
    const long openedBefore = xmxFuzzOpenedCount();
    for (; runs < maxRuns; ++runs) {
        const Seed& seed = all[rng.below(all.size())];
        // A copy each time, so damage does not pile up from run to run.
        std::vector<unsigned char> f = seed.bytes;
        mutate(f, seed, rng);
        LLVMFuzzerTestOneInput(f.data(), f.size());
        // One minute for up to 10000 runs, one hour when a higher count was asked for.
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(maxRuns > 10000 ? 3600 : 60))
            break;
    }
    EXPECT_GT(runs, 500);
    // Enough inputs get past the validation to exercise the lookups.
    EXPECT_GT(xmxFuzzOpenedCount() - openedBefore, runs / 10);
}
