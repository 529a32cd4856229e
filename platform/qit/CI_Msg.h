#pragma once

// Messages of the command-input toolkit on the host's command line.
class CI_Msg {
public:
    // Prints "Error: <text>" on its own line.
    static void error(const char* text);
    static void warning(const char* text);
    static void info(const char* text);
    // Prints the text as it is.
    static void message(const char* text);
};
