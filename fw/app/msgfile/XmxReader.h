#pragma once
// Reader of the compiled message file: validates the trailer, header and tables at
// open, then loads message blocks lazily, one at a time, within the file's memory
// budget, and unscrambles each text once, in place. Every size and offset taken
// from the file is checked against the data block, so a damaged file gives a
// numbered error and never a read outside the reader's own buffers.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MessageFile.h"
#include "XmxBufferedFile.h"

namespace Xmx {

// Error numbers of the reader.
enum ReaderError {
    kErrOpen = 1,
    kErrCtype = 2,
    kErrAlphaMode = 3,
    kErrNotXmx = 4,
    kErrBlockText = 6,
    kErrInvalidMessage = 7,
    kErrRecordHeader = 10,
    kErrHeader = 11,
    kErrIndexTable = 12,
    kErrOffsetTable = 13,
    kErrMemory = 14,
    kErrFormat = 15,
    kErrNotInitialised = 16,
    kErrByteOrder = 17,
    kErrModule = 18,
};

class Reader {
public:
    struct CtypeEntry {
        int16_t kind = 0;
        uint8_t upper = 0;
        uint8_t lower = 0;
    };

    Reader() = default;
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // 0 on success, -1 after reporting the error.
    int open(const char* path, MessageErrorCallback onError);
    void close();
    bool initialised() const { return initialised_; }

    // The message text; found is set when the text comes from the file (not for
    // number 0, -1 or any error).
    const char* text(int module, int number, int* lengthOut, bool* found);

    // State, for tests and diagnostics.
    int moduleCount() const { return static_cast<int>(modules_.size()); }
    int blockCount() const { return static_cast<int>(blocks_.size()); }
    int loadedBlockCount() const;
    bool blockLoaded(int entry) const;
    int64_t loadedTotal() const { return loadedTotal_; }
    int32_t budget() const { return budget_; }
    int residentCount() const { return static_cast<int>(resident_.size()); }
    int alphaMode() const { return alphaMode_; }
    const CtypeEntry& ctype(unsigned char c) const { return ctype_[c]; }

private:
    struct ModuleEntry {
        int16_t highest = 0;
        int32_t firstBlock = 0;
    };
    struct BlockEntry {
        uint16_t flags = 0;
        int16_t length = 0;
        int32_t offset = 0;
        std::unique_ptr<unsigned char[]> data;  // set while the block is loaded
    };

    void report(int number, const char* fmt, ...);
    bool readTables(std::vector<ModuleEntry>& modules, std::vector<BlockEntry>& blocks);
    unsigned char* loadBlock(int entry, int module, int number);
    void dropBlocks();
    bool readInt16(int16_t& v);

    BufferedFile file_;
    MessageErrorCallback onError_ = nullptr;
    bool initialised_ = false;
    bool bigEndianHost_ = false;
    std::string path_;
    int64_t base_ = 0;         // start B of the data block
    int64_t dataLength_ = 0;   // its length L
    int32_t moduleCount_ = 0;  // header word 6
    int32_t indexOffset_ = 0;  // header word 7
    int32_t perBlock_ = 0;     // header word 8
    int32_t blockCount_ = 0;   // header word 9
    int32_t budget_ = -1;      // header word 14
    int64_t loadedTotal_ = 0;
    std::vector<ModuleEntry> modules_;
    std::vector<BlockEntry> blocks_;
    std::vector<std::pair<int, unsigned char*>> resident_;
    CtypeEntry ctype_[256];
    int alphaMode_ = 1;
};

// The one reader of the process.
Reader& processReader();

}  // namespace Xmx
