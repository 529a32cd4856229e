/*
 * Opens the current drawing's application object briefly for each step of a command and remembers
 * whether the last one was refused. No reference is held between begin and end or abort; each call
 * opens its own.
 */
#include "app/FwCommandBracket.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"

#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsUtil.h>

namespace {

// The current drawing's application object, open for read while the reference lives.
struct OpenAppl {
    OpenAppl() : appl(TsFwAppl::getAppl(nullptr)) { appl.open(TsDb::kForRead); }
    DbRef<TsFwAppl> appl;
};

bool gAborted = false;

} // namespace

namespace FwCommandBracket {

bool haveModel()
{
    if (TsMeService::currentDoc().hostDatabase() == nullptr) {
        tsutPrintf("%s", messageOrDefault("\nNo drawing is open.", 113, 41));
        return false;
    }
    if (!OpenAppl().appl.isOpen()) {
        const std::string& text = TsFwAppl::getMessage(4600);
        tsutPrintf("\n%s", text.empty() ? "The modeller is not initialised for this drawing." : text.c_str());
        return false;
    }
    return true;
}

bool begin(const char* cmdName)
{
    // Set before any check, so that every early return leaves the command marked as refused.
    gAborted = true;
    if (!haveModel())
        return false;
    OpenAppl open;
    // Opened anew, since haveModel has already closed its own reference; any non-zero answer of
    // beginCommand is a refusal.
    gAborted = !open.appl.isOpen() || open.appl->beginCommand(cmdName) != 0;
    return !gAborted;
}

void end()
{
    if (OpenAppl open; open.appl.isOpen())
        open.appl->endCommand();
}

void abort(bool refused)
{
    // With refused false this clears the mark, although the changes are still undone.
    gAborted = refused;
    if (OpenAppl open; open.appl.isOpen())
        open.appl->abortCommand();
}

bool lastRefused() { return gAborted; }

} // namespace FwCommandBracket
