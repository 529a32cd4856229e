#include "TsMeEditorReactor.h"

#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnSysVars.h>

TsMeEditorReactor::~TsMeEditorReactor() = default;

void TsMeEditorReactor::clearDBMOD()
{
    if (TsDbDatabase* db = tsrnCurrentDatabase())
        db->setDbModified(false);
    TsRnSysVars::instance().setInternal("DBMOD", TsRnVarValue::ofShort(0));
}
