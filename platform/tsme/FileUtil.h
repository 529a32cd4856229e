#pragma once
// File-name helpers of the product family's modules: paths as the user sees
// them, the check that a name leads to a usable file, and the file dialog.
#include <string>

class FileUtil {
public:
    // The last component of the path (either separator); with keepExtension 0
    // its extension (from the last dot on) is dropped too.
    static std::string stripPathInformation(const std::string& path, int keepExtension = 1);
    // True when the path names an existing regular file this process may read.
    static bool isUserFileNameValid(const std::string& path);
    // The short form of an existing file's path. This file system has no
    // abbreviated names: the short form is the absolute, normalised path. False
    // (out unchanged) for an empty path or a file that does not exist.
    static bool getShortPath(const std::string& path, std::string& shortPath);
    // The file dialog: the title and prompt are shown, the proposed name is the
    // default, and a name without extension gets `extension` (no dot). Headless it
    // asks on the command line: Enter takes the proposed name, a cancel or an
    // empty answer without a proposal chooses nothing. True with the chosen path.
    static bool getUserFileSpec(const std::string& title, const std::string& prompt, const std::string& proposedName,
                                const std::string& extension, std::string& chosen);
};
