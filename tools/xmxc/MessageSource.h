#pragma once
// Reader of message source files (format in resources/messages/README.md):
//   # comment
//   @module <number> [title]
//   <number><TAB><text with C escapes, \xHH included>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "XmxWriter.h"

namespace Xmx {

class MessageSource {
public:
    // Adds the messages of one file; false (and errors appended) on any fault.
    bool addFile(const std::string& path);
    // Adds the messages of a text, named as `name` in errors.
    bool addText(const std::string& text, const std::string& name);

    const Writer::Messages& messages() const { return messages_; }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    bool addStream(std::istream& in, const std::string& name);

    Writer::Messages messages_;
    std::map<std::pair<int, int>, std::string> where_;
    std::vector<std::string> errors_;
};

}  // namespace Xmx
