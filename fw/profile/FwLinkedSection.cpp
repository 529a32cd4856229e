#include "profile/FwLinkedSection.h"

#include "app/TsFwAppl.h"

#include <gkr/api.h>
#include <algorithm>

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeSilhouette.h>
#include <tsrn/TsUtil.h>

FwLinkedSection::FwLinkedSection(const TsDbObjectId& view, const TsDbObjectId& psCutline, std::int32_t flag,
                                 const TsFwPartInstance& instance)
    : TsKdSection(view, flag)
{
    mLink.instance = instance;
    mLink.psCutline = psCutline;
}

BODY* FwLinkedSection::getCutLineWireBody() const { return mLink.modelWire(); }

TsGeMatrix3d FwLinkedSection::getParentViewTrans() const
{
    TsGeMatrix3d frame;
    if (getParentView().isNull() && mLink.sketchFrame(frame))
        return frame;
    return TsKdSection::getParentViewTrans();
}

void FwLinkedSection::setProfile(const TsDbObjectId& profile)
{
    assertWriteEnabled();
    mLink.profile = profile;
}

void FwLinkedSection::getPartBlockRefPath(std::vector<TsDbObjectId>& path) const
{
    assertReadEnabled();
    // The instance lists the part first and its references innermost first.
    path = mLink.instance.idArray();
    if (path.empty())
        return;
    std::reverse(path.begin(), path.end());
    path.pop_back();
}

Tsrn::ErrorStatus FwLinkedSection::subErase(bool erasing)
{
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        assertWriteEnabled();
        const Tsrn::ErrorStatus es = TsKdSection::subErase(erasing);
        if (es != Tsrn::eOk)
            return es;
        mLink.release();
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus FwLinkedSection::cloneSelf(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                             int isPrimary) const
{
    return TsKdSection::deepClone(owner, clone, idMap, isPrimary);
}

Tsrn::ErrorStatus FwLinkedSection::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                             int isPrimary) const
{
    clone = nullptr;
    if (database() == nullptr || !tskdDeepCloneIsValid(database()))
        return Tsrn::eOk;
    const Tsrn::ErrorStatus es = cloneSelf(owner, clone, idMap, isPrimary);
    auto* copy = dynamic_cast<FwLinkedSection*>(clone);
    if (es != Tsrn::eOk || copy == nullptr)
        return es;
    return mLink.cloneInto(copy->mLink, database(), idMap);
}

Tsrn::ErrorStatus FwLinkedSection::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                               int isPrimary) const
{
    clone = nullptr;
    if (!wblockCloneWanted(idMap))
        return Tsrn::eOk;
    Tsrn::ErrorStatus es = TsKdSection::wblockClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr)
        return es;
    // A paper-space cut line goes into the other drawing with its section. A cut along a
    // sketch of the part is left to the part: its replication carries the sketch whole
    // (a copy through the filer would have no loops, and the section no cut line), and
    // the section's reference is translated to that copy.
    TsRxObject* into = clone->database() != nullptr ? static_cast<TsRxObject*>(clone->database()) : owner;
    return DbUtil::wblockCloneReferencedObject(mLink.psCutline, into, idMap, 0);
}

void FwLinkedSection::list() const
{
    TsKdSection::list();
    if (const char* line = listLine())
        tsutPrintf("\n%s", line);
}

void FwLinkedSection::postRestore()
{
    TsKdSection::postRestore();
    // A break line that does not open is kept: the breakout's record names it still.
    if (!mLink.restoreOlderUse(TsFwAppl::getDatabaseVersion(database())) && sectionType() != kBreakout) {
        assertWriteEnabled();
        mLink.profile = TsDbObjectId();
    }
}

Tsrn::ErrorStatus FwLinkedSection::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdSection::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mLink.write(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus FwLinkedSection::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsKdSection::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    FwProfile::SectionLink link;
    if ((es = link.read(filer, FwProfile::filedVersion(filer, database()), filedLayout())) != Tsrn::eOk)
        return es;
    mLink = link;
    return Tsrn::eOk;
}
