#pragma once
#include <functional>

class TsMeEditorReactor;

// Process-wide services of the engine library.
class TsMeService {
public:
    // The engine's own editor reactor.
    static TsMeEditorReactor* editorReactor();

    // Runs `handler` as a command named `name` on behalf of a script function
    // and answers the handler's engine status. Nested calls are refused with
    // TsMe::eFail: a script function cannot start a command inside another.
    static int invokeTdsDefunCmd(const char* name, const std::function<int()>& handler);
    // Name of the command run by invokeTdsDefunCmd now, or null.
    static const char* currentDefunCommand();
};
