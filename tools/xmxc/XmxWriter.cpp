/*
 * Builds a compiled message file in memory from messages sorted by module and number. It first
 * checks the numbers, then packs each module's records into blocks, computes the offsets, and only
 * then fills a zeroed buffer with header, tables and blocks. The caller's prefix goes in front and
 * a trailer with length and signature behind. Offsets inside the data count from the end of the
 * prefix.
 */
#include "XmxWriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/msgfile/XmxFormat.h"
#include "app/msgfile/XmxScramble.h"

namespace Xmx {

namespace {

// Low byte first: 0x1234 is stored as 34 12. The buffer must already reach at + 1.
void put16(std::vector<unsigned char>& v, std::size_t at, int value)
{
    v[at] = static_cast<unsigned char>(value & 0xFF);
    v[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void put32(std::vector<unsigned char>& v, std::size_t at, int32_t value)
{
    // The unsigned copy makes the shifts plain bit moves for negative values too.
    uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

void append16(std::vector<unsigned char>& v, int value)
{
    v.push_back(static_cast<unsigned char>(value & 0xFF));
    v.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void putText(std::vector<unsigned char>& v, std::size_t at, const char* text, std::size_t width)
{
    // Cuts the text to leave one byte of the field. No NUL is written, so the buffer must be
    // zeroed beforehand.
    std::size_t n = std::min(std::strlen(text), width - 1);
    std::memcpy(v.data() + at, text, n);
}

// The record's text bytes as stored, before scrambling; always NUL-terminated.
std::vector<unsigned char> recordText(const MessageRecord& r)
{
    std::vector<unsigned char> t;
    if (r.type == kTypeWide) {
        // Each byte becomes its own 16-bit unit, so "A" is stored as 41 00 00 00 with the
        // terminator. The unsigned type keeps bytes above 0x7F from turning negative.
        for (unsigned char c : r.text)
            append16(t, c);
        append16(t, 0);
    } else {
        t.assign(r.text.begin(), r.text.end());
        t.push_back(0);
    }
    return t;
}

// Character-class bits of the table; the reader keeps them but nothing consults them.
int16_t ctypeKind(int c)
{
    // Bits combine: in the C locale 'A' gives 0x01 + 0x80 = 0x81 and a space 0x08 + 0x40 = 0x48.
    int k = 0;
    if (std::isupper(c)) k |= 0x01;
    if (std::islower(c)) k |= 0x02;
    if (std::isdigit(c)) k |= 0x04;
    if (std::isspace(c)) k |= 0x08;
    if (std::ispunct(c)) k |= 0x10;
    if (std::iscntrl(c)) k |= 0x20;
    if (std::isxdigit(c)) k |= 0x80;
    if (c == ' ') k |= 0x40;
    return static_cast<int16_t>(k);
}

}  // namespace

// On failure the reason is in error_, and out and layout are left untouched, since both are filled
// only after the last check.
bool Writer::build(const Messages& messages, const WriterOptions& options, std::vector<unsigned char>& out,
                   WriterLayout* layout)
{
    error_.clear();
    const int P = options.perBlock;
    if (P <= 0) {
        error_ = "messages per block must be positive";
        return false;
    }
    int moduleCount = 0;
    for (const auto& [module, numbers] : messages) {
        if (module < 0 || module > 0x7FFF) {
            error_ = "module number " + std::to_string(module) + " out of range";
            return false;
        }
        for (const auto& [number, record] : numbers) {
            if (number < 1 || number > kMaxMessageNumber) {
                error_ = "message number " + std::to_string(module) + ":" + std::to_string(number) + " out of range";
                return false;
            }
        }
        // Relies on ascending module order, so the last one wins. Modules 1 and 3 give a count of
        // 4, with empty index entries for 0 and 2.
        moduleCount = module + 1;
    }

    // Blocks: per module, block k holds numbers k*P+1 .. (k+1)*P.
    struct Block {
        int module;
        // Position within its module, not in the whole list; the resident set is keyed by it.
        int index;
        std::vector<unsigned char> bytes;
    };
    std::vector<Block> blocks;
    // Highest message number and first block of each module. An empty module keeps {0, 0}; the 0
    // as highest number marks it, since block 0 can be a real first block.
    std::vector<std::pair<int, int32_t>> index(static_cast<std::size_t>(moduleCount), {0, 0});
    for (const auto& [module, numbers] : messages) {
        if (numbers.empty())
            continue;
        const int highest = numbers.rbegin()->first;
        // Rounds up: with P = 20 and highest number 45, (45 + 19) / 20 = 3 blocks, the last for 41
        // to 60. Gaps still get their block, so number n is in block (n - 1) / P of its module.
        const int count = (highest + P - 1) / P;
        index[static_cast<std::size_t>(module)] = {highest, static_cast<int32_t>(blocks.size())};
        for (int k = 0; k < count; ++k) {
            Block b{module, k, {}};
            auto from = numbers.lower_bound(k * P + 1);
            auto to = numbers.upper_bound((k + 1) * P);
            for (auto it = from; it != to; ++it) {
                std::vector<unsigned char> text = recordText(it->second);
                const std::size_t length = kRecordHeaderSize + text.size();
                if (length > static_cast<std::size_t>(kMaxBlockLength)) {
                    error_ = "message " + std::to_string(module) + ":" + std::to_string(it->first) + " is too long";
                    return false;
                }
                // Comes after the length check and covers the terminating NUL as well.
                if (it->second.type != kTypePlain && it->second.type != kTypeWide)
                    scrambleText(text.data(), text.size());
                // Number and length go high byte first here, unlike the fields written by put16.
                b.bytes.push_back(static_cast<unsigned char>((it->first >> 8) & 0x7F));
                b.bytes.push_back(static_cast<unsigned char>(it->first & 0xFF));
                b.bytes.push_back(it->second.type);
                b.bytes.push_back(static_cast<unsigned char>((length >> 8) & 0xFF));
                b.bytes.push_back(static_cast<unsigned char>(length & 0xFF));
                b.bytes.insert(b.bytes.end(), 3, 0);
                b.bytes.insert(b.bytes.end(), text.begin(), text.end());
                // The pad byte keeps the next record on an even offset and is not counted in the
                // stored length.
                if (length & 1)
                    b.bytes.push_back(0);
            }
            // A block without messages gets one record numbered 0, which no lookup
            // matches, so asking for a number in that gap is an invalid number.
            if (b.bytes.empty())
                b.bytes = {0, 0, kTypePlain, 0, kRecordHeaderSize, 0, 0, 0};
            // The block's size has to go into a 16-bit field of the offset table.
            if (b.bytes.size() > static_cast<std::size_t>(kMaxBlockLength)) {
                error_ = "block " + std::to_string(k) + " of module " + std::to_string(module) +
                         " is too long; use fewer messages per block";
                return false;
            }
            blocks.push_back(std::move(b));
        }
    }

    // Data block layout.
    const int32_t ctypeOffset = kHeaderSize;
    // The two extra bytes hold the alphabetic mode word that follows the character table.
    const int32_t indexOffset = ctypeOffset + kCtypeSize + 2;
    const int32_t offsetTable = indexOffset + moduleCount * kIndexEntrySize;
    // Summed in 64 bits so that a total beyond the 32-bit offsets is caught below instead of
    // wrapping.
    int64_t at = offsetTable + static_cast<int64_t>(blocks.size()) * kOffsetEntrySize;
    std::vector<int32_t> blockOffsets;
    for (const Block& b : blocks) {
        // Moves an odd offset up to the next even one, 1001 to 1002; the skipped byte stays zero.
        at += at & 1;
        blockOffsets.push_back(static_cast<int32_t>(at));
        at += static_cast<int64_t>(b.bytes.size());
    }
    if (at > 0x7FFFFFFF) {
        error_ = "message file too large";
        return false;
    }
    const int32_t dataLength = static_cast<int32_t>(at);

    std::vector<unsigned char> data(static_cast<std::size_t>(dataLength), 0);
    putText(data, 0, "Compiled message file of the module fw", kTextField0);
    putText(data, kTextField0, "fw", kTextField1);
    putText(data, kTextField0 + kTextField1, "en", kTextField2);
    putText(data, kTextField0 + kTextField1 + kTextField2, "xmxc", kTextField3);
    put16(data, kVersionOffset, kFormatVersion);
    // Words not set below are written as zero.
    int32_t words[kHeaderWords] = {};
    words[kWordCtypeOffset] = ctypeOffset;
    words[kWordModuleCount] = moduleCount;
    words[kWordIndexOffset] = indexOffset;
    words[kWordPerBlock] = P;
    words[kWordBlockCount] = static_cast<int32_t>(blocks.size());
    words[kWordBudget] = options.budget;
    for (int i = 0; i < kHeaderWords; ++i)
        put32(data, static_cast<std::size_t>(kWordsOffset + 4 * i), words[i]);

    // Six bytes an entry: class bits, upper case, lower case. The values follow the C locale the
    // program runs under.
    for (int c = 0; c < kCtypeEntries; ++c) {
        std::size_t e = static_cast<std::size_t>(ctypeOffset + 6 * c);
        put16(data, e, ctypeKind(c));
        put16(data, e + 2, std::toupper(c));
        put16(data, e + 4, std::tolower(c));
    }
    put16(data, static_cast<std::size_t>(ctypeOffset + kCtypeSize), 1);  // alphabetic mode

    // Entries are found by module number, so unused modules need theirs too.
    for (int m = 0; m < moduleCount; ++m) {
        std::size_t e = static_cast<std::size_t>(indexOffset + m * kIndexEntrySize);
        put16(data, e, index[static_cast<std::size_t>(m)].first);
        put32(data, e + 2, index[static_cast<std::size_t>(m)].second);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::size_t e = static_cast<std::size_t>(offsetTable) + i * kOffsetEntrySize;
        uint16_t flags = kFlagInUse;
        if (options.resident.count({blocks[i].module, blocks[i].index}))
            flags |= kFlagResident;
        put16(data, e, flags);
        put16(data, e + 2, static_cast<int>(blocks[i].bytes.size()));
        put32(data, e + 4, blockOffsets[i]);
        std::memcpy(data.data() + blockOffsets[i], blocks[i].bytes.data(), blocks[i].bytes.size());
    }

    // The prefix shifts everything in the file: after 100 prefix bytes, a block at offset 2000
    // lies at 2100. layout->base carries that shift.
    out.assign(options.prefix.begin(), options.prefix.end());
    out.insert(out.end(), data.begin(), data.end());
    std::size_t t = out.size();
    out.resize(t + kTrailerSize);
    // The trailer's start minus this length is where the data begins, so it can be found from the
    // end of the file whatever the prefix.
    put32(out, t, dataLength);
    for (int i = 0; i < 3; ++i)
        out[t + 4 + static_cast<std::size_t>(i)] = encodeSignatureByte(static_cast<uint8_t>(kSignature[i]));

    if (layout) {
        layout->base = static_cast<int64_t>(options.prefix.size());
        layout->ctypeOffset = ctypeOffset;
        layout->indexOffset = indexOffset;
        layout->offsetTableOffset = offsetTable;
        layout->moduleCount = moduleCount;
        layout->blockCount = static_cast<int32_t>(blocks.size());
        layout->blockOffsets = blockOffsets;
    }
    return true;
}

}  // namespace Xmx
