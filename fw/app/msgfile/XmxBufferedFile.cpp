/*
 * Reads a file through one aligned buffer and puts off seeking until bytes are transferred. The
 * logical position, the physical position and the buffered range are shared by all methods, so
 * each raw transfer has to advance physical_ by the bytes really moved. Closing resets all three.
 */
#include "XmxBufferedFile.h"

#include <algorithm>
#include <cstring>

namespace Xmx {

BufferedFile::~BufferedFile() { close(); }

bool BufferedFile::openForReading(const char* path)
{
    close();
    if (!path)
        return false;
    file_ = std::fopen(path, "rb");
    logical_ = physical_ = bufStart_ = 0;
    bufValid_ = 0;
    return file_ != nullptr;
}

void BufferedFile::close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    logical_ = physical_ = bufStart_ = 0;
    bufValid_ = 0;
}

bool BufferedFile::syncPhysical()
{
    if (physical_ == logical_)
        return true;
    if (fseeko(file_, static_cast<off_t>(logical_), SEEK_SET) != 0)
        return false;
    physical_ = logical_;
    return true;
}

std::size_t BufferedFile::rawRead(unsigned char* dst, std::size_t n)
{
    std::size_t got = std::fread(dst, 1, n, file_);
    physical_ += static_cast<int64_t>(got);
    return got;
}

std::size_t BufferedFile::read(void* dst, std::size_t size, std::size_t count)
{
    if (!file_ || size == 0 || count == 0)
        return 0;
    // Keeps size * count from wrapping around to a small total.
    if (count > SIZE_MAX / size)
        return 0;
    std::size_t total = size * count;
    auto* out = static_cast<unsigned char*>(dst);

    // The buffer is left alone here: it describes a range of the file, not the current position,
    // so it stays usable afterwards.
    if (total > kLargeRead) {
        if (!syncPhysical())
            return 0;
        std::size_t got = rawRead(out, total);
        logical_ += static_cast<int64_t>(got);
        return got / size;
    }

    std::size_t done = 0;
    while (done < total) {
        bool inBuffer = logical_ >= bufStart_ && logical_ < bufStart_ + static_cast<int64_t>(bufValid_);
        if (!inBuffer) {
            // Example: position 1000 gives start 512, and a full buffer covers 512 to 4607. At
            // least 3585 bytes then lie ahead of the position, so a full refill satisfies the
            // longest buffered read of 3584.
            int64_t start = logical_ - logical_ % static_cast<int64_t>(kAlign);
            if (physical_ != start) {
                if (fseeko(file_, static_cast<off_t>(start), SEEK_SET) != 0)
                    break;
                physical_ = start;
            }
            bufStart_ = start;
            bufValid_ = rawRead(buf_, kBufferSize);
            if (logical_ >= bufStart_ + static_cast<int64_t>(bufValid_))
                break;  // end of file
        }
        std::size_t at = static_cast<std::size_t>(logical_ - bufStart_);
        std::size_t n = std::min(total - done, bufValid_ - at);
        std::memcpy(out + done, buf_ + at, n);
        done += n;
        logical_ += static_cast<int64_t>(n);
    }
    // Bytes of a last, incomplete item are copied and passed over but not counted.
    return done / size;
}

std::size_t BufferedFile::write(const void* src, std::size_t size, std::size_t count)
{
    if (!file_ || size == 0 || count == 0 || count > SIZE_MAX / size)
        return 0;
    if (!syncPhysical())
        return 0;
    std::size_t put = std::fwrite(src, 1, size * count, file_);
    physical_ += static_cast<int64_t>(put);
    logical_ += static_cast<int64_t>(put);
    bufValid_ = 0;
    return put / size;
}

int BufferedFile::seek(int64_t offset, int whence)
{
    if (!file_)
        return -1;
    switch (whence) {
    case SEEK_SET:
        if (offset < 0)
            return -1;
        logical_ = offset;
        return 0;
    case SEEK_CUR:
        if (logical_ + offset < 0)
            return -1;
        logical_ += offset;
        return 0;
    case SEEK_END: {
        // The end is known only to the file, so this seek cannot be put off; both positions take
        // the result.
        if (fseeko(file_, static_cast<off_t>(offset), SEEK_END) != 0)
            return -1;
        off_t at = ftello(file_);
        if (at < 0)
            return -1;
        logical_ = physical_ = static_cast<int64_t>(at);
        return 0;
    }
    default:
        return -1;
    }
}

}  // namespace Xmx
