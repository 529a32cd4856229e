#pragma once

// Bracket of the command-input toolkit around a script-function call: input
// requests inside it are answered from the script rather than interactively.
class CI_Command {
public:
    static void tdsBegin();
    static void tdsEnd();
    // Depth of open brackets.
    static int tdsDepth();
};
