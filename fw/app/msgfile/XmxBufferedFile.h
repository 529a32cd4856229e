#pragma once
// Buffered file access of the message-file reader. Small reads are served from a
// 4,096-byte buffer aligned to 512 bytes; large reads go straight to the file.
// The layer keeps a logical position (where the next read starts) apart from the
// file's physical position, so that seeks cost nothing until data is needed.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Xmx {

class BufferedFile {
public:
    static constexpr std::size_t kBufferSize = 4096;
    static constexpr std::size_t kLargeRead = 3584;
    static constexpr std::size_t kAlign = 512;

    BufferedFile() = default;
    ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // Opens for reading; false when the file cannot be opened.
    bool openForReading(const char* path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Reads count items of size bytes at the logical position; answers the number
    // of whole items read (fewer at the end of the file).
    std::size_t read(void* dst, std::size_t size, std::size_t count);
    // Writes straight to the file at the logical position; answers whole items written.
    std::size_t write(const void* src, std::size_t size, std::size_t count);

    // whence: SEEK_SET and SEEK_CUR move the logical position only; SEEK_END moves the
    // file and both positions. Negative resulting positions are refused (-1).
    int seek(int64_t offset, int whence);
    int64_t tell() const { return logical_; }

private:
    bool syncPhysical();
    std::size_t rawRead(unsigned char* dst, std::size_t n);

    std::FILE* file_ = nullptr;
    int64_t logical_ = 0;
    int64_t physical_ = 0;
    int64_t bufStart_ = 0;
    std::size_t bufValid_ = 0;
    unsigned char buf_[kBufferSize];
};

}  // namespace Xmx
