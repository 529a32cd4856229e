#pragma once
// Running commands in the current document: look-up in the command stack, the lock
// of the document, the undo step, CMDNAMES, the editor reactor notifications, and the
// queued script expressions once the outermost command is done.
#include <string>
#include <vector>

class TsRnCommandRunner {
public:
    enum Outcome { kEnded, kCancelled, kFailed, kRejected, kUnknown };

    // Runs one command (a global or local name, with optional "_", "." and "-" prefixes;
    // a bare system-variable name sets that variable). Its answers come from the input
    // queue. Returns the outcome; message tells why when it did not end normally.
    static Outcome run(const std::string& name, std::string* message = nullptr);
    // Runs a command with the given answers only (a nested command of a module or a
    // script): the answers are its whole input, the outer queue is kept aside.
    static Outcome runWith(const std::vector<std::string>& nameAndAnswers, std::string* message = nullptr);

    // Runs fn as a command of that global name (command flags as TsRx::CommandFlags):
    // the same lock, undo step, CMDNAMES and notifications as a registered command.
    static Outcome invoke(const std::string& globalName, void (*fn)(), int flags = 0, std::string* message = nullptr);

    // Called by a command (host commands, tests) to end in failure with a message.
    static void fail(const std::string& message);
    // Whether a prompt of the innermost running command was answered with a cancel.
    static bool cancelled();
    // Depth of running commands (0 between commands).
    static int depth();
    // Global name of the innermost command ("" between commands).
    static std::string current();

private:
    static Outcome execute(const std::string& global, const std::string& local, int flags, void (*fn)(),
                           std::string* message);
};

// Sends text to the command line the way tsutPrintf does, each message on its own line.
void tsrnMessage(const std::string& text);
