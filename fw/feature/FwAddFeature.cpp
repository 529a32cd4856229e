/*
 * Adds a feature under its manager's context; afterwards the caller must not use the pointer,
 * which has been deleted or closed.
 */
#include "feature/FwAddFeature.h"

#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/TsFwFeature.h"

TsDbObjectId addFeature(TsDbDatabase* db, const DbRef<TsFwDepMgr>& mgr, TsFwFeature* f)
{
    TsFwDepNodeDbContext ctx(db, nullptr, 1, DbRef__TsFwDepMgr(mgr.id()), 1);
    if (f->addToDatabase(&ctx) == nullptr) {
        delete f;
        return TsDbObjectId();
    }
    const TsDbObjectId id = f->objectId();
    f->close();
    return id;
}
