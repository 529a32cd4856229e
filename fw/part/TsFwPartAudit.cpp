// The part's own audit: what a damaged or partly restored drawing leaves
// dangling in a part is removed or rebuilt, so that the next update can
// compute it.
#include "part/TsFwPart.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/TsFwAppl.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/FwPartTags.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeWriteAccess.h>

#include <vector>

namespace {

const TsFwVersion kEmptyDefaultPartVersion(2, 0, 0, 0);

bool opensForRead(const TsDbObjectId& id)
{
    if (id.isNull() || id.isErased())
        return false;
    TsDbObject* object = nullptr;
    if (tsdbOpenObject(object, id, TsDb::kForRead) != Tsrn::eOk)
        return false;
    object->close();
    return true;
}

// Removes the face tags whose feature id names no feature, in one kernel
// block; a kernel failure rolls the block back. The number removed.
int removeLeaflessTags(BODY* body)
{
    if (body == nullptr)
        return 0;
    ENTITY_LIST surfaces, tags;
    get_all_surfaces(body, surfaces);
    for (int i = 0; i < surfaces.count(); ++i)
        collectStagAttribs(surfaces[i], tags);
    int removed = 0;
    outcome result;
    try {
        FwAcisUtil::FwKernelBulletin block(result);
        for (int i = 0; i < tags.count(); ++i) {
            auto* tag = dynamic_cast<ATTRIB_STAG*>(tags[i]);
            if (tag == nullptr || !tag->featureId().leafFeature().isNull())
                continue;
            tag->unhook();
            tag->lose();
            ++removed;
        }
    } catch (...) {
        // The guard has closed the block and rolled it back.
    }
    return removed;
}

} // namespace

int TsFwPart::audit(TsMeAuditContext& context)
{
    assertWriteEnabled();
    int problems = 0;
    // A table-driven part without its table.
    if (flag(kTableDriven) && mTable.isNull(1)) {
        mTable = DbRef<TsFwMetaTable>();
        setFlag(kTableDriven, false);
        ++problems;
    }
    // Features that are gone; the walk stays on the entry that moves up.
    for (int i = 0; i < mFeatures.length();) {
        if (!opensForRead(mFeatures[i].id())) {
            mFeatures.removeAt(i);
            ++problems;
        } else {
            ++i;
        }
    }
    problems += removeLeaflessTags(mPhysicalBody);
    // The base feature.
    if (mBase.isNull(1) || !opensForRead(mBase.id())) {
        TsDbDatabase* db = database();
        if (mFeatures.isEmpty() && TsFwAppl::getDatabaseVersion(db) <= kEmptyDefaultPartVersion) {
            ++problems; // the empty default part of an old drawing
        } else {
            // The new base starts from the body the part holds, so that the
            // rebuild loses nothing.
            BODY* copy = nullptr;
            if (mPhysicalBody != nullptr && !api_copy_body(mPhysicalBody, copy).ok())
                copy = nullptr;
            TsFwDepNodeDbContext ctx(db, nullptr, 1);
            initializeBaseFeatures(copy, &ctx);
            if (opensForRead(mBase.id())) {
                TsMeWriteAccess access(depMgr().id());
                if (auto* mgr = TsFwDepMgr::cast(access.object()))
                    mgr->updateModel(0, 0, nullptr);
            }
            ++problems;
        }
    }
    fixupParametricBooleanOrderingEdges(nullptr);
    if (problems > 0) {
        context.errorsFound(problems);
        context.errorsFixed(problems);
    }
    return 1;
}
