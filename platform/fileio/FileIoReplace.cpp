/*
 * Replaces a file by filling a temporary beside it, flushing that to disk and renaming it over the
 * target, so readers find either the old content or the new, not a mixture. One write takes a
 * callback that fills the temporary; the other wraps plain bytes in such a callback. A step that
 * reports failure before the rename is done removes the temporary and leaves the target alone.
 */
#include <fileio/FileIoReplace.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string folderOf(const std::string& target)
{
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    const std::size_t slash = target.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : target.substr(0, slash);
}

bool syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Temporaries are "<prefix><pid>-<n>": one whose process is gone was left by a writer
// that did not finish.
void removeStaleTemporaries(const std::string& target)
{
    const std::string prefix = FileIoReplace::tempPrefix(target);
    const std::string folder = folderOf(target);
    // Skips the folder and the slash after it: "/x/.a.txt.tmp-" becomes ".a.txt.tmp-", the form
    // readdir reports.
    const std::string namePrefix = prefix.substr(folder.size() + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, namePrefix.size(), namePrefix) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + namePrefix.size(), &end, 10);
        // Names without a process number are left alone, and so are this process's own, which
        // another thread may still be writing.
        if (pid <= 0 || end == nullptr || *end != '-' || pid == long(::getpid()))
            continue;
        // Signal 0 delivers nothing and only tests for the process. Failure for another reason,
        // such as EPERM, means it exists, so its file stays.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

} // namespace

std::string FileIoReplace::tempPrefix(const std::string& target)
{
    const std::size_t slash = target.find_last_of('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return folderOf(target) + "/." + base + ".tmp-";
}

bool FileIoReplace::write(const std::string& target, const Writer& writer, std::string* why)
{
    // Keeps names apart between threads of one process, as the process number does between
    // processes.
    static std::atomic<unsigned> counter{0};
    auto fail = [&](const std::string& text) {
        // A reason already given by the writer is more exact, so it is kept; this is why the text
        // is cleared at the start.
        if (why != nullptr && why->empty())
            *why = text;
        return false;
    };
    if (why != nullptr)
        why->clear();
    if (target.empty() || target.back() == '/')
        return fail("no file name");
    removeStaleTemporaries(target);
    const std::string temp =
        tempPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    ::unlink(temp.c_str());
    if (!writer(temp, why)) {
        ::unlink(temp.c_str());
        return fail("cannot write " + target);
    }
    // The data must be on disk before the new file replaces the old one.
    if (!syncPath(temp, O_RDONLY)) {
        // Saved first, because unlink may change errno.
        const std::string error = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail("cannot flush " + temp + ": " + error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string error = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail("cannot replace " + target + ": " + error);
    }
    syncPath(folderOf(target), O_RDONLY | O_DIRECTORY); // the rename itself; best effort
    return true;
}

bool FileIoReplace::write(const std::string& target, std::string_view data, std::string* why)
{
    return write(
        target,
        [&](const std::string& temp, std::string* error) {
            // O_EXCL refuses an existing file, which is why the caller unlinks the name
            // beforehand.
            const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (error != nullptr)
                    *error = "cannot create " + temp + ": " + std::strerror(errno);
                return false;
            }
            std::size_t done = 0;
            // One call may take only part of the data, so the loop resumes at done. Empty data
            // skips it and yields an empty file.
            while (done < data.size()) {
                const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    if (error != nullptr)
                        *error = "cannot write " + temp + ": " + std::strerror(n < 0 ? errno : ENOSPC);
                    ::close(fd);
                    return false;
                }
                done += std::size_t(n);
            }
            // Some file systems report a failed write only on close, so its result counts too.
            if (::close(fd) != 0) {
                if (error != nullptr)
                    *error = "cannot write " + temp + ": " + std::strerror(errno);
                return false;
            }
            return true;
        },
        why);
}
