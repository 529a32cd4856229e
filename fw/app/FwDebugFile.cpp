/*
 * Gives a debug command one output stream, whichever way the user answers the file prompt. open()
 * chooses between a named file and a temporary one and records the choice in mKeep, which close()
 * and discard() read to decide whether the file is deleted. Both clear mFp, so the destructor's
 * discard() does nothing after a normal close().
 */
#include "app/FwDebugFile.h"

#include "app/FwCommandBracket.h"
#include "app/msgfile/MessageFile.h"

#include <gkr/kernel_file.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

// A new file of our own in the temporary folder: never one that exists already,
// so nothing of the user's is overwritten or deleted.
FILE* openPrivateTempFile(std::string& name)
{
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : dir) / "fwdebug-XXXXXX").string();
    // mkstemp() writes the final name over the XXXXXX in place, so pattern holds the real path
    // afterwards.
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    FILE* fp = fdopen(fd, "w+");
    if (fp == nullptr) {
        // Without a stream the descriptor still belongs to this function, so it closes it and
        // removes the empty file.
        close(fd);
        unlink(pattern.c_str());
        return nullptr;
    }
    name = pattern;
    return fp;
}

} // namespace

FILE* openRegularFileForWriting(const std::string& name, const char* mode)
{
    return acis_fopen(name.c_str(), mode);
}

bool FwDebugFile::open()
{
    // Has to run before the two resets below, since it needs the old name and keep flag to treat
    // an earlier file correctly.
    discard();
    mName.clear();
    mKeep = false;
    char answer[512] = {};
    const int rc =
        tsedGetStringB(1, messageOrDefault("\nEnter file name for debug entity <RETURN for no file output>: ", 72, 1),
                       answer, sizeof answer);
    if (rc != TSRT_NORM && rc != TSRT_NONE) {
        // A cancelled prompt has said so already.
        FwCommandBracket::abort();
        return false;
    }
    if (rc == TSRT_NORM && answer[0] != '\0') {
        mName = answer;
        mKeep = true;
        mFp = openRegularFileForWriting(mName, "w+");
        if (mFp == nullptr)
            tsutPrintf(messageOrDefault("\nThe file %s cannot be written.", 72, 4), mName.c_str());
    } else {
        mFp = openPrivateTempFile(mName);
        if (mFp == nullptr)
            tsutPrintf("%s", messageOrDefault("\nNo temporary file can be made for the report.", 72, 5));
    }
    if (mFp == nullptr)
        FwCommandBracket::abort();
    return mFp != nullptr;
}

void FwDebugFile::close()
{
    if (mFp == nullptr)
        return;
    acis_fclose(mFp);
    mFp = nullptr;
    if (mKeep)
        return;
    // The file is closed first, so that all buffered output is on disk when it is reopened for
    // printing.
    printTextFile(mName.c_str());
    std::remove(mName.c_str());
}

void FwDebugFile::discard()
{
    if (mFp == nullptr)
        return;
    acis_fclose(mFp);
    mFp = nullptr;
    if (!mKeep)
        std::remove(mName.c_str());
}

void printTextFile(const char* name)
{
    FILE* fp = acis_fopen(name, "r");
    if (fp == nullptr)
        return;
    printTextStream(fp);
    acis_fclose(fp);
}

void printTextStream(FILE* fp)
{
    // No line break is added, so a longer line stays whole: 300 characters and their newline print
    // as 131, 131 and 39.
    char line[132];
    while (std::fgets(line, sizeof line, fp) != nullptr)
        tsutPrintf("%s", line);
}
