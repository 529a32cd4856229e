#pragma once
// The patch program's options: /q quiet, /e [path] write the package, /p [path] append
// the patch-list texts, /i show the target products (the rest of the line is not read).
#include <string>

struct CommandLineOptions {
    bool quiet = false;
    bool runInstall = true;
    bool extractPatch = false;
    std::wstring extractPath;
    bool writePatchList = false;
    std::wstring patchListPath;
    bool showTargets = false;
};

// The process-wide options.
CommandLineOptions& commandLineOptions();
// Fills the options from the command line (the process's when null); the first argument,
// the program, is skipped. Options compare without regard to ASCII case; the argument
// after /e or /p is its path unless it is itself one of the options.
bool ParseCommandLine(const wchar_t* commandLine = nullptr);
