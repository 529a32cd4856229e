/*
 * Turns the command line into one process-wide options object that the main program reads
 * afterwards. Each parse starts again from the defaults, where only runInstall is set; /e, /p and
 * /i clear it, while /q leaves it alone. Unknown arguments are skipped.
 */
#include "CommandLineOptions.h"

#include <win/WinProcess.h>

#include <cwctype>

namespace {

std::wstring lower(std::wstring s)
{
    for (wchar_t& c : s)
        if (c < 128)
            c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

bool isOption(const std::wstring& arg)
{
    const std::wstring a = lower(arg);
    return a == L"/q" || a == L"/e" || a == L"/p" || a == L"/i";
}

} // namespace

CommandLineOptions& commandLineOptions()
{
    static CommandLineOptions options;
    return options;
}

bool ParseCommandLine(const wchar_t* commandLine)
{
    CommandLineOptions& o = commandLineOptions();
    o = CommandLineOptions();
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine ? commandLine : GetCommandLineW(), &count);
    // When the line cannot be split, the defaults stand and the patch is installed.
    if (args == nullptr)
        return true;
    for (int i = 1; i < count; ++i) {
        const std::wstring arg = lower(args[i]);
        // For "/e /q" the next argument is an option, so /e gets no path and /q is handled on the
        // next turn. A path is taken from args, not from arg, to keep its letter case.
        const bool hasPath = i + 1 < count && !isOption(args[i + 1]);
        if (arg == L"/q") {
            o.quiet = true;
        } else if (arg == L"/e") {
            o.extractPatch = true;
            o.runInstall = false;
            if (hasPath)
                o.extractPath = args[++i];
        } else if (arg == L"/p") {
            o.writePatchList = true;
            o.runInstall = false;
            if (hasPath)
                o.patchListPath = args[++i];
        } else if (arg == L"/i") {
            o.runInstall = false;
            o.showTargets = true;
            break;
        }
    }
    GlobalFree(args);
    return true;
}
