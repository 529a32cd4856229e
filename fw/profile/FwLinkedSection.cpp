#include "profile/FwLinkedSection.h"

#include <gkr/api.h>
#include <algorithm>

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeSilhouette.h>

FwLinkedSection::FwLinkedSection(const TsDbObjectId& view, const TsDbObjectId& psCutline, std::int32_t flag,
                                 const TsFwPartInstance& instance)
    : TsKdSection(view, flag)
{
    mLink.instance = instance;
    mLink.psCutline = psCutline;
}

BODY* FwLinkedSection::getCutLineWireBody() const { return mLink.modelWire(); }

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

Tsrn::ErrorStatus FwLinkedSection::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                             int isPrimary) const
{
    clone = nullptr;
    if (!tskdDeepCloneIsValid(database()))
        return Tsrn::eOk;
    const Tsrn::ErrorStatus es = TsKdSection::deepClone(owner, clone, idMap, isPrimary);
    auto* copy = dynamic_cast<FwLinkedSection*>(clone);
    if (es != Tsrn::eOk || copy == nullptr)
        return es;
    return mLink.cloneInto(copy->mLink, database(), idMap);
}

Tsrn::ErrorStatus FwLinkedSection::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdSection::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mLink.write(filer);
    filer->writeInt32(mValue);
    return filer->filerStatus();
}

Tsrn::ErrorStatus FwLinkedSection::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsKdSection::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    FwProfile::SectionLink link;
    if ((es = link.read(filer, database())) != Tsrn::eOk)
        return es;
    std::int32_t value = 0;
    if (filer->readInt32(&value) != Tsrn::eOk)
        return filer->filerStatus();
    mLink = link;
    mValue = value;
    return Tsrn::eOk;
}
