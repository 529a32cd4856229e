/*
 * Looks a path up once, without opening it, and turns the outcome into a result code and a reason.
 */
#include <fileio/FileIoCheck.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

FileIoCheck::Result FileIoCheck::check(const std::string& path, std::uint64_t maxBytes, std::string* why)
{
    auto fail = [&](Result r, const std::string& text) {
        if (why != nullptr)
            *why = path + ": " + text;
        return r;
    };
    struct stat st {};
    // ENOTDIR means a parent in the path is not a folder, so the file cannot exist and counts as
    // missing.
    if (::stat(path.c_str(), &st) != 0) // follows links: what is read is what counts
        return fail(errno == ENOENT || errno == ENOTDIR ? kMissing : kNoAccess, std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return fail(kNotRegular, "is a folder");
    if (!S_ISREG(st.st_mode))
        return fail(kNotRegular, "is not a regular file");
    // A file of exactly maxBytes passes.
    if (std::uint64_t(st.st_size) > maxBytes)
        return fail(kTooLarge, "is larger than " + std::to_string(maxBytes) + " bytes");
    return kOk;
}
