#include "MessageFile.h"

#include "MessageFileHost.h"
#include "XmxReader.h"

// Registers the constrained boolean's kernel message module; defined by the sweep
// and loft subsystem when it is part of the module.
extern int initConstrainedBooleanModule() __attribute__((weak));

namespace {

constexpr int kNormal = 5100;
constexpr int kError = -5001;

bool g_fileHanded = false;

void printError(const char* text)
{
    messageFileHost().print(text);
}

}  // namespace

int loadMessageFile()
{
    if (g_fileHanded)
        return kNormal;
    char path[512] = {0};
    const MessageFileHost& host = messageFileHost();
    if (host.findFile("fw.xmx", path, sizeof path) != kNormal || path[0] == '\0') {
        host.print("Unable to find the Formwell message file 'fw.xmx'. Load aborted.\n");
        host.alert("Formwell cannot find \"fw.xmx\" in TSRN paths");
        return kError;
    }
    path[sizeof path - 1] = '\0';
    // A rejected file does not stop the load: every lookup then gives its default.
    openMessageFile(path, printError);
    g_fileHanded = true;
    if (initConstrainedBooleanModule)
        initConstrainedBooleanModule();
    return kNormal;
}

bool messageFileOpen() { return g_fileHanded; }

int openMessageFile(const char* path, MessageErrorCallback onError)
{
    return Xmx::processReader().open(path, onError);
}

const char* getMessageText(int module, int number, int* lengthOut)
{
    return Xmx::processReader().text(module, number, lengthOut, nullptr);
}

void closeMessageFile()
{
    Xmx::processReader().close();
    g_fileHanded = false;
}

const char* messageOrDefault(const char* defaultText, int module, int number, int* lengthOut)
{
    Xmx::Reader& reader = Xmx::processReader();
    if (!reader.initialised() || module < 0 || number < 0)
        return defaultText;
    // A message the file does not have (or cannot give) shows the caller's default
    // rather than nothing; the length is only written for a text of the file.
    int length = 0;
    bool found = false;
    const char* text = reader.text(module, number, &length, &found);
    if (!found || !text)
        return defaultText;
    if (lengthOut)
        *lengthOut = length;
    return text;
}
