#pragma once
#include <cstdint>
#include <string>

// The check made before a file from outside is read: it must be a regular file (a
// folder, device, FIFO or socket is refused, also behind a link, so that reading
// neither hangs nor runs without end) and no larger than the reader's limit.
class FileIoCheck {
public:
    enum Result { kOk, kMissing, kNotRegular, kTooLarge, kNoAccess };

    // Answers kOk when the file may be read; otherwise why, also in words in *why
    // ("<path>: is a folder", "...: is not a regular file", "...: is larger than N bytes").
    static Result check(const std::string& path, std::uint64_t maxBytes, std::string* why = nullptr);
};
