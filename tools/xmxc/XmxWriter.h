#pragma once
// Writes a compiled message file: header, character-class table, file index table,
// message offset table, message blocks and the trailer, in the layout the module's
// reader reads.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Xmx {

struct MessageRecord {
    uint8_t type = 1;          // 1 scrambled text, 7 plain text, 9 16-bit text
    std::string text;          // 8-bit text; for type 9 every byte becomes one unit
};

struct WriterOptions {
    int perBlock = 16;         // messages per block
    int32_t budget = -1;       // memory budget for loaded blocks; -1: none
    std::set<std::pair<int, int>> resident;  // (module, block of that module) kept on drops
    std::string prefix;        // bytes placed before the data block (never read)
};

// Where things landed in the written file, for diagnostics and tests. All offsets
// are relative to the start of the data block except base.
struct WriterLayout {
    int64_t base = 0;
    int32_t ctypeOffset = 0;
    int32_t indexOffset = 0;
    int32_t offsetTableOffset = 0;
    int32_t moduleCount = 0;
    int32_t blockCount = 0;
    std::vector<int32_t> blockOffsets;  // per block entry
};

class Writer {
public:
    // module -> number -> record
    using Messages = std::map<int, std::map<int, MessageRecord>>;

    // Builds the file image; false with error set when a number, text or block
    // exceeds what the format can hold.
    bool build(const Messages& messages, const WriterOptions& options, std::vector<unsigned char>& out,
               WriterLayout* layout = nullptr);
    const std::string& error() const { return error_; }

private:
    std::string error_;
};

}  // namespace Xmx
