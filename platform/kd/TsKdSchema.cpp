/*
 * Files a schema number with the views dictionary and answers it for a drawing. The number follows
 * the base dictionary's fields in both directions, so the write and read order must stay matched.
 * tskdSchemaVersion finds the dictionary, opens it for read and answers 0 wherever no number can
 * be had.
 */
#include "TsKdSchema.h"
#include "TsKdViewDictionary.h"

#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>

TSRX_DXF_DEFINE_MEMBERS(TsKdViewsDictionary, TsDbDictionary, 25, 0, 0, "TSKDVIEWSDICTIONARY", "KD");

namespace {
// Larger numbers are damage, not a future drawing manager.
constexpr std::int32_t kLargestSchema = 1000000;
} // namespace

Tsrn::ErrorStatus TsKdViewsDictionary::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbDictionary::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt32(mSchema);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdViewsDictionary::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbDictionary::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t schema = 0;
    if (filer->readInt32(&schema) != Tsrn::eOk)
        return filer->filerStatus();
    // A damaged number reads as the oldest schema: the restore then repairs rather than trusts.
    mSchema = schema > 0 && schema <= kLargestSchema ? schema : 0;
    return Tsrn::eOk;
}

int tskdSchemaVersion(TsDbDatabase* database)
{
    const TsDbObjectId id = tskdFindViewsDictionary(database);
    TsDbObject* views = nullptr;
    if (id.isNull() || tsdbOpenObject(views, id, TsDb::kForRead) != Tsrn::eOk)
        return 0;
    // The dictionary may be of another class, which has no schema member; the cast then gives null
    // and the answer is 0, below every valid schema.
    const TsKdViewsDictionary* own = TsKdViewsDictionary::cast(views);
    const int schema = own != nullptr ? own->schema() : 0;
    views->close();
    return schema;
}
