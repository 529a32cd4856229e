/*
 * Answers the fallback unless each step to the setting succeeds; a failed read resets the value,
 * in case the call had already written to it.
 */
#include "sketch/SketchSettings.h"

#include "app/TsFwAppl.h"

#include <tsme/TsImSysVarManager.h>

int sketchIntSetting(TsDbDatabase* db, const char* name, int fallback)
{
    int value = fallback;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (appl.open(TsDb::kForRead) == Tsrn::eOk) {
        DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForRead);
        if (vars.isOpen() && vars->readIntSysVar(name, value) != 0)
            value = fallback;
    }
    return value;
}
