// The patch program: installs its patch on the installed target products, or runs one of
// its service modes, as the command line asks. The exit code is always 0; outcomes are
// shown in message boxes.
#include "CommandLineOptions.h"
#include "PatchList.h"
#include "PatchRunner.h"

#include <win/WinRes.h>

using namespace Mendrel;

int WinMain(HINSTANCE instance, HINSTANCE, char*, int)
{
    SetPatchModule(instance);
    ParseCommandLine();
    CommandLineOptions& o = commandLineOptions();
    SetQuiet(o.quiet);
    if (o.runInstall) {
        RunPatch();
    } else {
        if (o.extractPatch)
            ExtractPatchPackage(o.extractPath);
        if (o.writePatchList)
            WritePatchList(o.patchListPath);
        if (o.showTargets)
            ShowTargetList();
    }
    ClearProductList();
    return 0;
}

int main(int, char**)
{
    return WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, 0);
}
