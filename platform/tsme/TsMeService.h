#pragma once
#include <functional>

class TsDbDatabase;
class TsMeDoc;
class TsMeEditorReactor;

// Process-wide services of the engine library.
class TsMeService {
public:
    // The current document, and the document whose drawing is `db`; a null
    // document when there is none.
    static TsMeDoc currentDoc();
    static TsMeDoc getTsMeDoc(const TsDbDatabase* db);
    // A configuration value of the engine (an integer; 0 when absent).
    static int config(const char* section, const char* key);

    // The engine's own editor reactor.
    static TsMeEditorReactor* editorReactor();

    // Runs `handler` as a command named `name` on behalf of a script function
    // and answers the handler's engine status. Nested calls are refused with
    // TsMe::eFail: a script function cannot start a command inside another.
    static int invokeTdsDefunCmd(const char* name, const std::function<int()>& handler);
    // Name of the command run by invokeTdsDefunCmd now, or null.
    static const char* currentDefunCommand();
};
