#pragma once
// The product browser's command channel. The stand-in has no browser: it
// records each command with its text, in order, so that a host or a test can
// ask; the text is not run.
#include <string>
#include <utility>
#include <vector>

class CBrowserPage {
public:
    // Sends the browser the command `name` with the host text it stands for.
    static void browserCommand(const char* name, const char* text);
    // The commands sent so far as (name, text), and forgetting them.
    static const std::vector<std::pair<std::string, std::string>>& sent();
    static void clearSent();
};
