/*
 * Helpers that cut, check, normalise and ask for file names. They share no state, and those with
 * an output string write it only on success.
 */
#include "FileUtil.h"

#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

std::string FileUtil::stripPathInformation(const std::string& path, int keepExtension)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (keepExtension == 0) {
        const std::size_t dot = name.find_last_of('.');
        // A leading dot is not an extension: ".profile" stays whole, while "a.tar.gz" becomes
        // "a.tar".
        if (dot != std::string::npos && dot > 0)
            name.erase(dot);
    }
    return name;
}

bool FileUtil::isUserFileNameValid(const std::string& path)
{
    // The error_code overload reports a failed lookup as false instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

bool FileUtil::getShortPath(const std::string& path, std::string& shortPath)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec))
        return false;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec)
        return false;
    // Works on the text alone: "/a/./b/../c" becomes "/a/c", and symbolic links are not followed.
    shortPath = absolute.lexically_normal().string();
    return true;
}

bool FileUtil::getUserFileSpec(const std::string& title, const std::string& prompt, const std::string& proposedName,
                               const std::string& extension, std::string& chosen)
{
    if (!title.empty())
        tsutPrintf("\n%s", title.c_str());
    std::string question = "\n" + prompt;
    if (!proposedName.empty())
        question += " <" + proposedName + ">";
    question += ": ";
    std::vector<char> answer(4096, '\0');
    const int rc = tsedGetStringB(1, question.c_str(), answer.data(), answer.size());
    // Any other code leaves without touching chosen, even when a name was proposed.
    if (rc != TSRT_NORM && rc != TSRT_NONE)
        return false;
    std::string name = rc == TSRT_NORM ? answer.data() : "";
    if (name.empty())
        name = proposedName;
    if (name.empty())
        return false;
    // Applies to the proposed name too: "plan" with "dwg" gives "plan.dwg", but "plan.v2" already
    // counts as having an extension and stays.
    if (!extension.empty() && std::filesystem::path(name).extension().empty())
        name += "." + extension;
    chosen = name;
    return true;
}
