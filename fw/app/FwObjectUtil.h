#pragma once
// Small helpers on database objects shared by the modeller's persistent classes.
#include <tsdb/TsDbObjectId.h>

class TsDbDwgFiler;

namespace FwObjectUtil {

// Erases the object (nothing for a null id or an object that does not open).
void eraseObject(const TsDbObjectId& id);
// The filer saves the drawing or records undo: the kinds that carry an
// object's own fields.
bool filesOwnFields(const TsDbDwgFiler* filer);

} // namespace FwObjectUtil
