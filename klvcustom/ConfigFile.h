#pragma once
// A configuration text file read whole into lines and replaced in one step through the
// shared file replacement (a temporary beside the file, renamed over it). Nothing is
// written to a shared folder under a fixed name.
#include <string>
#include <vector>

namespace KlvCustom {

class ConfigFile {
public:
    // Largest configuration file read.
    static constexpr unsigned long kMaxBytes = 16ul << 20;

    // The lines without their line ends; false when the path is not a readable regular
    // file of at most kMaxBytes.
    static bool readLines(const std::string& path, std::vector<std::string>& lines);
    // Writes each line followed by CR LF and puts the result in place of path (created
    // when absent). false leaves path as it was.
    static bool replace(const std::string& path, const std::vector<std::string>& lines);
};

} // namespace KlvCustom
