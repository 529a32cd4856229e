/*
 * Opens a compiled message file, checks its trailer, header and tables, and hands out texts by
 * module and number, loading blocks on demand. open() must succeed before text() can find a
 * message. text() picks the block entry through the module index, loadBlock() reads it and counts
 * it against the memory budget, and dropBlocks() frees non-resident blocks once the budget is
 * reached. Texts point into the block buffers, so a later lookup that drops blocks, or close(),
 * can end them. Errors go to the callback given to open().
 */
#include "XmxReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "XmxFormat.h"
#include "XmxScramble.h"

#include <fileio/FileIoCheck.h>

namespace Xmx {

namespace {

// Built from single bytes, so the host's byte order does not matter; the result is signed, and FF
// FF gives -1.
int16_t le16(const unsigned char* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

int32_t le32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Two zero bytes, so the empty text is terminated for 8-bit and for 16-bit readers alike.
const char kEmpty[2] = {0, 0};

}  // namespace

Reader& processReader()
{
    static Reader reader;
    return reader;
}

Reader::~Reader() { close(); }

void Reader::report(int number, const char* fmt, ...)
{
    if (!onError_)
        return;
    char text[1200];
    int n = std::snprintf(text, sizeof text, "XMFLIB :%2d ", number);
    va_list args;
    va_start(args, fmt);
    // One byte is held back for the newline, so even a cut-off message ends its line.
    std::vsnprintf(text + n, sizeof text - static_cast<std::size_t>(n) - 1, fmt, args);
    va_end(args);
    std::strncat(text, "\n", sizeof text - std::strlen(text) - 1);
    onError_(text);
}

bool Reader::readInt16(int16_t& v)
{
    unsigned char b[2];
    if (file_.read(b, 2, 1) != 1)
        return false;
    v = le16(b);
    return true;
}

int Reader::open(const char* path, MessageErrorCallback onError)
{
    // Reopening frees the blocks of the earlier file, which ends the texts handed out from them.
    close();
    onError_ = onError;
    path_ = path ? path : "";

    // A little-endian host stores the low byte 02 first. The answer matters only for wide text in
    // loadBlock(), as the integers are assembled byte by byte.
    const uint16_t probe = 0x0102;
    unsigned char order[2];
    std::memcpy(order, &probe, 2);
    if (order[0] == 0x02 && order[1] == 0x01) {
        bigEndianHost_ = false;
    } else if (order[0] == 0x01 && order[1] == 0x02) {
        bigEndianHost_ = true;
    } else {
        report(kErrByteOrder, "Unknown platform type. Can't initialize the byteswapping function.");
        return -1;
    }

    // Only a regular file of a sane size is opened: a FIFO or a device would hang the
    // reader, a huge file would be read for nothing.
    constexpr std::uint64_t kMaxMessageFileBytes = 64u << 20;
    std::string why;
    const FileIoCheck::Result check = FileIoCheck::check(path_, kMaxMessageFileBytes, &why);
    // These two results are reported with the checker's reason; any other failure counts as a file
    // that cannot be opened.
    if (check == FileIoCheck::kNotRegular || check == FileIoCheck::kTooLarge) {
        report(kErrNotXmx, "Not a regular compiled message file '%s' (%s)", path_.c_str(), why.c_str());
        return -1;
    }
    if (check != FileIoCheck::kOk || !file_.openForReading(path)) {
        report(kErrOpen, "Can't open compiled message file '%s'", path_.c_str());
        return -1;
    }

    // close() returns at once while initialised_ is false, so a failed open has to release the
    // file and tables itself.
    auto fail = [this]() {
        file_.close();
        modules_.clear();
        blocks_.clear();
        return -1;
    };

    // Trailer: data length L and the encoded signature.
    int64_t size = -1;
    if (file_.seek(0, SEEK_END) == 0)
        size = file_.tell();
    unsigned char trailer[kTrailerSize];
    bool trailerOk = size >= kTrailerSize && file_.seek(size - kTrailerSize, SEEK_SET) == 0 &&
                     file_.read(trailer, 1, kTrailerSize) == static_cast<std::size_t>(kTrailerSize);
    int32_t length = trailerOk ? le32(trailer) : 0;
    if (trailerOk) {
        for (int i = 0; i < 3; ++i)
            if (decodeSignatureByte(trailer[4 + i]) != static_cast<uint8_t>(kSignature[i]))
                trailerOk = false;
    }
    if (!trailerOk || length <= 0 || length > size - kTrailerSize) {
        report(kErrNotXmx, "Not a regular compiled message file '%s'", path_.c_str());
        return fail();
    }
    dataLength_ = length;
    // The data block ends where the trailer starts, and bytes may precede it: a file of 10,007
    // bytes with length 8,000 gives base_ 2,000. The offsets in the file are relative to this
    // point.
    base_ = size - kTrailerSize - length;

    // Header: text fields, version, sixteen words. It must lie inside the data block.
    unsigned char header[kHeaderSize];
    if (dataLength_ < kHeaderSize || file_.seek(base_, SEEK_SET) != 0 ||
        file_.read(header, 1, kHeaderSize) != static_cast<std::size_t>(kHeaderSize)) {
        report(kErrHeader, "Error reading compiled message file header.");
        return fail();
    }
    int32_t words[kHeaderWords];
    for (int i = 0; i < kHeaderWords; ++i)
        words[i] = le32(header + kWordsOffset + 4 * i);
    // Messages per block divide message numbers: zero or less is as unreadable as a
    // wrong version.
    if (le16(header + kVersionOffset) != kFormatVersion || words[kWordPerBlock] <= 0) {
        report(kErrFormat, "Incorrect XMX file binary format.");
        return fail();
    }

    // Character-class table and alphabetic mode.
    int64_t ctypeAt = words[kWordCtypeOffset];
    unsigned char ctype[kCtypeSize];
    if (ctypeAt < 0 || ctypeAt + kCtypeSize > dataLength_ || file_.seek(base_ + ctypeAt, SEEK_SET) != 0 ||
        file_.read(ctype, 6, kCtypeEntries) != static_cast<std::size_t>(kCtypeEntries)) {
        report(kErrCtype, "Error loading ctype definitions from compiled message file '%s'", path_.c_str());
        return fail();
    }
    int16_t mode = 0;
    // The mode's two bytes directly follow the table, so the read above has already placed the
    // file there.
    if (ctypeAt + kCtypeSize + 2 > dataLength_ || !readInt16(mode)) {
        report(kErrAlphaMode, "Error loading alphabetic mode from compiled message file '%s'", path_.c_str());
        return fail();
    }
    for (int i = 0; i < kCtypeEntries; ++i) {
        const unsigned char* e = ctype + 6 * i;
        ctype_[i].kind = le16(e);
        ctype_[i].upper = e[2];
        ctype_[i].lower = e[4];
    }
    // Any other mode leaves alphaMode_ as it was and does not fail the open.
    if (mode >= 1 && mode <= 3)
        alphaMode_ = mode;

    moduleCount_ = words[kWordModuleCount];
    indexOffset_ = words[kWordIndexOffset];
    perBlock_ = words[kWordPerBlock];
    blockCount_ = words[kWordBlockCount];
    budget_ = words[kWordBudget];

    // Both tables must lie inside the data block; this also bounds the allocation.
    int64_t indexEnd = int64_t(indexOffset_) + int64_t(moduleCount_) * kIndexEntrySize;
    if (moduleCount_ < 0 || indexOffset_ < 0 || indexEnd > dataLength_) {
        report(kErrIndexTable, "Error reading file index table.");
        return fail();
    }
    if (blockCount_ < 0 || indexEnd + int64_t(blockCount_) * kOffsetEntrySize > dataLength_) {
        report(kErrOffsetTable, "Error reading message offset table.");
        return fail();
    }
    try {
        modules_.resize(static_cast<std::size_t>(moduleCount_));
        blocks_.resize(static_cast<std::size_t>(blockCount_));
    } catch (const std::bad_alloc&) {
        report(kErrMemory, "Error getting %ld bytes of memory.", long(moduleCount_ + int64_t(blockCount_)) * 8);
        return fail();
    }
    if (!readTables(modules_, blocks_))
        return fail();

    // Set last, so that only a file whose tables were all read counts as open.
    initialised_ = true;
    resident_.clear();
    loadedTotal_ = 0;
    return 0;
}

// Fills the vectors passed in, already sized by the caller, instead of the members, so
// dropBlocks() can fetch a second copy beside the tables in use. Both tables are read before an
// entry is filled, so a false answer leaves the vectors unchanged.
bool Reader::readTables(std::vector<ModuleEntry>& modules, std::vector<BlockEntry>& blocks)
{
    std::vector<unsigned char> raw;
    try {
        raw.resize(modules.size() * kIndexEntrySize + blocks.size() * kOffsetEntrySize);
    } catch (const std::bad_alloc&) {
        report(kErrMemory, "Error getting %ld bytes of memory.", long(raw.size()));
        return false;
    }
    if (file_.seek(base_ + indexOffset_, SEEK_SET) != 0 ||
        file_.read(raw.data(), kIndexEntrySize, modules.size()) != modules.size()) {
        report(kErrIndexTable, "Error reading file index table.");
        return false;
    }
    unsigned char* offsets = raw.data() + modules.size() * kIndexEntrySize;
    // The offset table starts where the index ends, so this read simply continues.
    if (file_.read(offsets, kOffsetEntrySize, blocks.size()) != blocks.size()) {
        report(kErrOffsetTable, "Error reading message offset table.");
        return false;
    }
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const unsigned char* e = raw.data() + i * kIndexEntrySize;
        modules[i].highest = le16(e);
        modules[i].firstBlock = le32(e + 2);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const unsigned char* e = offsets + i * kOffsetEntrySize;
        // A loaded mark in the file means nothing here: whether a block is loaded is
        // the reader's own knowledge.
        blocks[i].flags = static_cast<uint16_t>(le16(e)) & static_cast<uint16_t>(~kFlagLoaded);
        blocks[i].length = le16(e + 2);
        blocks[i].offset = le32(e + 4);
    }
    return true;
}

void Reader::close()
{
    if (!initialised_)
        return;
    // resident_ holds bare addresses into the block buffers, so it has to be emptied along with
    // them.
    resident_.clear();
    blocks_.clear();
    modules_.clear();
    file_.close();
    loadedTotal_ = 0;
    initialised_ = false;
}

int Reader::loadedBlockCount() const
{
    int n = 0;
    for (const auto& b : blocks_)
        n += b.data ? 1 : 0;
    return n;
}

bool Reader::blockLoaded(int entry) const
{
    return entry >= 0 && entry < blockCount() && blocks_[static_cast<std::size_t>(entry)].data != nullptr;
}

void Reader::dropBlocks()
{
    // The walk ends at the first entry not marked in use, even if loaded blocks follow it.
    for (std::size_t i = 0; i < blocks_.size() && (blocks_[i].flags & kFlagInUse); ++i) {
        BlockEntry& b = blocks_[i];
        if (b.data && !(b.flags & kFlagResident)) {
            b.data.reset();
            b.flags &= static_cast<uint16_t>(~kFlagLoaded);
        }
    }
    // Fresh tables from the file; the blocks still in memory (the resident ones, and
    // any beyond the walked part of the table) keep their entries.
    std::vector<ModuleEntry> modules;
    std::vector<BlockEntry> blocks;
    // A failure from here on costs only the refresh: the freed blocks are already unmarked, and
    // the old tables remain usable.
    try {
        modules.resize(modules_.size());
        blocks.resize(blocks_.size());
    } catch (const std::bad_alloc&) {
        report(kErrMemory, "Error getting %ld bytes of memory.", long(modules_.size() + blocks_.size()) * 8);
        return;
    }
    if (!readTables(modules, blocks))
        return;  // keep the tables in memory as they are
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks_[i].data) {
            // Moving the owner keeps the buffer where it is, so texts handed out from it and the
            // addresses in resident_ stay valid.
            blocks[i].data = std::move(blocks_[i].data);
            blocks[i].flags |= kFlagLoaded;
        }
    }
    modules_.swap(modules);
    // The old entries are destroyed on return, so a BlockEntry reference taken before this call
    // must not be used after it.
    blocks_.swap(blocks);
}

// The entry is marked loaded only after its buffer has been read, so a load that answers nullptr
// leaves it unloaded and a later lookup tries again.
unsigned char* Reader::loadBlock(int entry, int module, int number)
{
    // A negative budget switches the limit off. The new block is counted before it is read, and
    // reaching the budget is enough: with budget 10,000 and total 9,000, a block of 1,000 triggers
    // the drop. A negative length counts as zero.
    if (budget_ >= 0) {
        int16_t len = blocks_[static_cast<std::size_t>(entry)].length;
        loadedTotal_ += len > 0 ? len : 0;
        if (loadedTotal_ >= budget_)
            dropBlocks();
    }
    // Taken only now, because dropBlocks() may have replaced the whole table.
    BlockEntry& b = blocks_[static_cast<std::size_t>(entry)];
    const int64_t length = b.length;
    const int64_t offset = b.offset;
    // The block must at least hold a record header and start inside the data block.
    if (length < kRecordHeaderSize || offset < 0 || offset + kRecordHeaderSize > dataLength_) {
        report(kErrRecordHeader, "Error loading header of message %d:%d from compiled messge file.", module, number);
        return nullptr;
    }
    // Two spare zero bytes: every text, 8-bit or 16-bit, ends inside the buffer.
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[static_cast<std::size_t>(length) + 2]());
    if (!data) {
        report(kErrMemory, "Error getting %ld bytes of memory.", long(length + 1));
        return nullptr;
    }
    if (file_.seek(base_ + offset, SEEK_SET) != 0 ||
        file_.read(data.get(), 1, kRecordHeaderSize) != static_cast<std::size_t>(kRecordHeaderSize)) {
        report(kErrRecordHeader, "Error loading header of message %d:%d from compiled messge file.", module, number);
        return nullptr;
    }
    // Never read past the data block: what lies beyond it is the trailer.
    const int64_t rest = length - kRecordHeaderSize;
    // Example: with 1,000 data bytes, a block at offset 900 of length 200 has rest 192 but inside
    // 92. The bytes not read stay zero, since the buffer was allocated zeroed.
    const int64_t inside = std::min<int64_t>(rest, dataLength_ - offset - kRecordHeaderSize);
    bool shortRead = inside < rest;
    unsigned char* text = data.get() + kRecordHeaderSize;
    // The type byte of the first record decides how the whole block is read.
    if (data[2] == kTypeWide) {
        std::size_t units = static_cast<std::size_t>(inside / 2);
        std::size_t got = file_.read(text, 2, units);
        if (got < static_cast<std::size_t>(rest / 2))
            shortRead = true;
        if (bigEndianHost_)
            for (std::size_t i = 0; i < got; ++i)
                std::swap(text[2 * i], text[2 * i + 1]);
    } else {
        std::size_t got = file_.read(text, 1, static_cast<std::size_t>(inside));
        if (got < static_cast<std::size_t>(rest))
            shortRead = true;
    }
    // A short block is reported but kept, so its complete records can still be found. In the
    // zeroed tail a record length reads as 0, which ends the search in text().
    if (shortRead)
        report(kErrBlockText, "Error loading message %d:%d from compiled message file.", module, number);

    // Fetched before the move, which leaves data empty.
    unsigned char* address = data.get();
    b.data = std::move(data);
    b.flags |= kFlagLoaded;
    if (b.flags & kFlagResident) {
        try {
            resident_.emplace_back(entry, address);
        } catch (const std::bad_alloc&) {
            // Only the note in resident_ is lost; the block itself stays loaded.
            report(kErrMemory, "Error getting %ld bytes of memory.", long(sizeof(std::pair<int, unsigned char*>)));
        }
    }
    return address;
}

const char* Reader::text(int module, int number, int* lengthOut, bool* found)
{
    // Cleared first, so each early return reports a miss. The flag lets a caller tell a message
    // with empty text from a failed lookup, which also gives an empty text.
    if (found)
        *found = false;
    if (!initialised_)
        report(kErrNotInitialised, "Not able to retrieve message %d:%d. Initialization failure.", module, number);
    if (number == 0)
        return nullptr;
    if (number == -1)
        return kEmpty;
    if (module < 0 || module >= moduleCount()) {
        report(kErrModule, "Invalid module id %d", module);
        return kEmpty;
    }
    const ModuleEntry& m = modules_[static_cast<std::size_t>(module)];
    // Shared by a number out of range, a block entry out of range and a block that lacks the
    // record.
    auto invalid = [&]() {
        report(kErrInvalidMessage, "Invalid message number %d:%d", module, number);
        return kEmpty;
    };
    if (number < 1 || number > m.highest)
        return invalid();
    // Numbers start at 1 and fill blocks in order: with 10 per block and first block 4, number 25
    // is in entry 4 + 24 / 10 = 6. The 64-bit sum cannot overflow on a bad first block.
    const int64_t entry = int64_t(m.firstBlock) + (number - 1) / perBlock_;
    if (entry < 0 || entry >= blockCount())
        return invalid();

    BlockEntry& b = blocks_[static_cast<std::size_t>(entry)];
    unsigned char* block = b.data ? b.data.get() : loadBlock(static_cast<int>(entry), module, number);
    if (!block)
        return kEmpty;
    // Indexed afresh instead of through b, since loadBlock() may have replaced the table b refers
    // to.
    const int length = blocks_[static_cast<std::size_t>(entry)].length;

    int pos = 0;
    // Stops after perBlock_ records, or earlier when no full record header fits in what is left.
    for (int count = 0; count < perBlock_ && pos + kRecordHeaderSize <= length; ++count) {
        unsigned char* rec = block + pos;
        // The top bit is the unscrambled mark and not part of the number: 81 2C gives 300.
        int recNumber = ((rec[0] & 0x7F) << 8) | rec[1];
        // A high byte of 80 or more makes the length negative, so the next check rejects it.
        int recLength = (static_cast<int8_t>(rec[3]) << 8) | rec[4];
        if (recLength < kRecordHeaderSize || pos + recLength > length)
            break;  // damaged record: nothing after it can be trusted
        if (recNumber != number) {
            // Records start at even positions: one of length 13 moves the search on by 14.
            pos += recLength + (recLength & 1);
            continue;
        }
        const int type = rec[2];
        const int textBytes = recLength - kRecordHeaderSize;
        // Example: a record of length 20 holds 12 text bytes, giving 12 for the scrambled and
        // plain types, 6 units for wide text and 11 for any other type.
        if (lengthOut) {
            if (type == kTypeScrambled || type == kTypePlain)
                *lengthOut = textBytes;
            else if (type == kTypeWide)
                *lengthOut = textBytes / 2;
            else
                *lengthOut = textBytes > 0 ? textBytes - 1 : 0;
        }
        // Decoding happens in place, so the mark is set in memory to keep a second lookup from
        // decoding the text again. A dropped block is read anew from the file, and its marks come
        // back as stored there.
        if (type != kTypePlain && type != kTypeWide && !(rec[0] & kUnscrambledMark)) {
            unscrambleText(rec + kRecordHeaderSize, static_cast<std::size_t>(textBytes));
            rec[0] |= kUnscrambledMark;
        }
        if (found)
            *found = true;
        return reinterpret_cast<const char*>(rec + kRecordHeaderSize);
    }
    return invalid();
}

}  // namespace Xmx
