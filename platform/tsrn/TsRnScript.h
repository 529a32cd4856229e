#pragma once
// Script functions of the host: definition by modules, codes, arguments and return
// values, queued expressions and a small reader that evaluates a parenthesised call.
#include <tsrn/TsRnCodes.h>

#include <functional>
#include <string>
#include <vector>

// Defines a script function of the calling module under a function code.
int tsedDefun(const char* name, int funcCode);
// Undefines it (name and code must match). TSRT_NORM or TSRT_ERROR.
int tsedUndef(const char* name, int funcCode);
// A function run directly for a code, instead of the module's entry message 5.
int tsedRegFunc(int (*func)(), int funcCode);
// Help of a function: help file, topic, command flag. Recorded only.
int tsedSetFunHelp(const char* name, const char* helpFile, const char* topic, int cmd);
// The code of the function being run, -1 outside a call.
int tsedGetFunCode();
// Arguments of the function being run (a list owned by the caller: free with tsutRelRb).
resbuf* tsedGetArgs();
// Return values of the function being run.
int tsedRetVoid();
int tsedRetNil();
int tsedRetT();
int tsedRetInt(int value);
int tsedRetReal(double value);
int tsedRetStr(const char* value);
int tsedRetPoint(const double* point);
int tsedRetName(const tds_name name, int type);
int tsedRetList(const resbuf* list);
int tsedRetVal(const resbuf* value);

// Queues a script expression; the host evaluates it when the current command or message
// has finished.
void tds_queueexpr(const char* expr);

class TsRnScript {
public:
    struct Result {
        int status = TSRT_NORM;  // TSRT_NORM, or TSRT_ERROR with message set
        resbuf* value = nullptr; // owned by the caller (tsutRelRb)
        std::string message;
    };

    // Evaluates one expression: (name arg ...) where name is a defined function or a
    // built-in (getvar, setvar, princ, list, command, tsrxload, tsrxunload) and each
    // argument is a number, a
    // "string", a quoted list '(...), nil, T or a nested call.
    static Result evaluate(const std::string& expr);
    // Evaluates the queued expressions, in order, until the queue is empty. A call of
    // an undefined function is reported on the command line and skipped; any other
    // failure stops the run: false, with the message of that failure.
    static bool runQueued(std::string* message = nullptr);
    static bool hasQueued();
    static void clearQueued();

    // Is a function of that name defined? Its code and defining module.
    static bool isDefined(const std::string& name, int* funcCode = nullptr, void** module = nullptr);
    // Help topic given to a function with tsedSetFunHelp ("" when none).
    static std::string help(const std::string& name);

    // Text form of a value as a script would print it.
    static std::string toText(const resbuf* value);
    // Text of one item (a list bracket alone for TSRT_LB / TSRT_LE).
    static std::string itemText(const resbuf* value);
    // Values as the answers a person would type: a string as it stands, nil or no value as
    // Enter, a number in full precision, a point or a list of two or three numbers as
    // "x,y[,z]". False when a value cannot be typed (names, other lists).
    static bool answerWords(const resbuf* values, std::vector<std::string>& words);
};

// The runner of the script built-in (command "NAME" "answer" ...): the host's command
// processor installs it. It returns TSRT_NORM when the command ran.
void tsrnSetScriptCommandHook(std::function<int(const std::vector<std::string>&)> hook);
