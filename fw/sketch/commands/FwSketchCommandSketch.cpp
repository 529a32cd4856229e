/*
 * Has the user's or the active part's sketch found by getProfileToConsume and turns the resulting
 * status into one of three outcomes.
 */
#include "sketch/commands/FwSketchCommandSketch.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPart.h"
#include "sketch/commands/FwProfileToConsume.h"

#include <tsrn/TsUtil.h>

FwCommandSketch findCommandSketch(const char* prompt, TsDbObjectId& sketch)
{
    DbRef<TsFwPart> part;
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
        if (appl.open(TsDb::kForRead) == Tsrn::eOk)
            part = appl->activePart();
    }
    const Fw::Status st =
        part.isNull() ? static_cast<Fw::Status>(5034) : getProfileToConsume(part, sketch, prompt, nullptr, 0);
    if (st == Fw::eNoInput)
        return FwCommandSketch::NoInput;
    // Tested after eNoInput, which would otherwise print the message too; eOk with a null id also
    // counts as no sketch.
    if (st != Fw::eOk || sketch.isNull()) {
        tsutPrintf("%s", TsFwAppl::getMessage(2695).c_str());
        return FwCommandSketch::NoSketch;
    }
    return FwCommandSketch::Found;
}
