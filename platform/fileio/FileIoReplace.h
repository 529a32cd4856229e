#pragma once
#include <functional>
#include <string>
#include <string_view>

// Replaces a file so that a reader finds the old file or the new one, never a part of
// one: the data goes to a hidden temporary in the target's folder, is flushed to disk
// and renamed over the target, and the folder is flushed. A failure removes the
// temporary and leaves the old file as it was. Temporaries that a writer killed in the
// middle left behind are removed by the next replace of the same file.
class FileIoReplace {
public:
    // Fills the file at tempPath (it does not exist yet); answers false with *why on failure.
    using Writer = std::function<bool(const std::string& tempPath, std::string* why)>;

    static bool write(const std::string& target, std::string_view data, std::string* why = nullptr);
    static bool write(const std::string& target, const Writer& writer, std::string* why = nullptr);

    // The prefix of every temporary of target ("<folder>/.<name>.tmp-").
    static std::string tempPrefix(const std::string& target);
};
