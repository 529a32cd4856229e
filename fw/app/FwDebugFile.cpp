#include "app/FwDebugFile.h"

#include "app/msgfile/MessageFile.h"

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
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    FILE* fp = fdopen(fd, "w+");
    if (fp == nullptr) {
        close(fd);
        unlink(pattern.c_str());
        return nullptr;
    }
    name = pattern;
    return fp;
}

} // namespace

Fw::Status openDebugFile(FILE*& fp, std::string& name, int& keep)
{
    fp = nullptr;
    name.clear();
    keep = 0;
    char answer[512] = {};
    const int rc = tsedGetStringB(
        1, messageOrDefault("\nEnter file name for debug entity <RETURN for no file output>: ", 72, 1), answer,
        sizeof answer);
    if (rc == TSRT_CANCEL)
        return Fw::eCancelled;
    if (rc != TSRT_NORM && rc != TSRT_NONE)
        return Fw::eGenericError;
    if (rc == TSRT_NORM && answer[0] != '\0') {
        name = answer;
        keep = 1;
        fp = std::fopen(name.c_str(), "w+");
    } else {
        fp = openPrivateTempFile(name);
    }
    return fp != nullptr ? Fw::eOk : static_cast<Fw::Status>(5032);
}

void closeDebugFile(FILE*& fp, const std::string& name, int keep)
{
    if (fp == nullptr)
        return;
    std::fclose(fp);
    fp = nullptr;
    if (keep != 0)
        return;
    printTextFile(name.c_str());
    std::remove(name.c_str());
}

void printTextFile(const char* name)
{
    FILE* fp = name ? std::fopen(name, "r") : nullptr;
    if (fp == nullptr)
        return;
    char line[132];
    while (std::fgets(line, sizeof line, fp) != nullptr)
        tsutPrintf("%s", line);
    std::fclose(fp);
}
