#pragma once
// Filing of development-system entity names. A name's first word is the
// object's session identity, meaningless in another session, so the name is
// filed as the entity's object reference and turned back into a name on
// reading; a name that names nothing files as the null reference.
#include <tsdb/TdsName.h>
#include <tsdb/TsrnErrorStatus.h>

class TsDbDwgFiler;

Tsrn::ErrorStatus writeTdsName(TsDbDwgFiler* filer, const TdsName name);
Tsrn::ErrorStatus readTdsName(TsDbDwgFiler* filer, TdsName name);
