#include "TsMeEditorReactor.h"

#include <tsrn/TsRnSysVars.h>

TsMeEditorReactor::~TsMeEditorReactor() = default;

void TsMeEditorReactor::clearDBMOD()
{
    TsRnSysVars::instance().setInternal("DBMOD", TsRnVarValue::ofShort(0));
}
