#pragma once
// Prompts of the command-input toolkit that the product's commands share.
#include <string>

class CI_Util {
public:
    enum Answer { kAccepted = 1, kKeyword = 2, kCancelled = -5002 };

    // Offers what `label` names: Enter accepts it, the keyword (or a leading part
    // of it) asks for the next choice, cancel cancels. Any other answer is
    // refused with a message and asked again. Also kCancelled when no input is left.
    static Answer labelAcceptPrompt(const char* label, const char* prompt, const char* keyword);
    // The label of the last accept prompt (empty before the first).
    static const std::string& lastLabel();
};
