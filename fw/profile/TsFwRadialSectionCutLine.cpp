/*
 * Supplies the radial section's plane from a cut line of the part. It keeps only the cut line's
 * id; each operation joins that id with the part instance in a temporary SectionLink, which yields
 * the wire, drops the use or makes the clone's copy. The base class calls these overrides while
 * cutting, erasing and cloning.
 */
#include "profile/TsFwRadialSectionCutLine.h"

#include "profile/FwSectionLink.h"

#include "app/TsFwAppl.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwRadialSectionCutLine, TsFwRadialSection, "KV_RADSECTIONCUTLINE")

namespace {
FwProfile::SectionLink linkOf(const TsDbObjectId& cut, const TsFwPartInstance& instance)
{
    FwProfile::SectionLink link;
    link.profile = cut;
    link.instance = instance;
    return link;
}
} // namespace

void TsFwRadialSectionCutLine::setCutLine(const TsDbObjectId& cutLine)
{
    assertWriteEnabled();
    mCutLine = cutLine;
}

void TsFwRadialSectionCutLine::postRestore()
{
    TsFwRadialSection::postRestore();
    // When the link reports failure the id is cleared; getCutLineWireBody then returns null and
    // the cut stops for want of a line.
    if (!linkOf(mCutLine, partInstance()).restoreOlderUse(TsFwAppl::getDatabaseVersion(database()))) {
        assertWriteEnabled();
        mCutLine = TsDbObjectId();
    }
}

BODY* TsFwRadialSectionCutLine::getCutLineWireBody() const
{
    if (mCutLine.isNull() || mCutLine.isErased())
        return nullptr;
    return linkOf(mCutLine, partInstance()).modelWire();
}

// Reached from the base class's subErase once the erase has succeeded.
void TsFwRadialSectionCutLine::releaseCut()
{
    if (!mCutLine.isNull())
        linkOf(mCutLine, partInstance()).release();
}

Tsrn::ErrorStatus TsFwRadialSectionCutLine::cloneCutInto(TsFwRadialSection& clone, TsDbIdMapping& idMap) const
{
    auto* copy = dynamic_cast<TsFwRadialSectionCutLine*>(&clone);
    if (copy == nullptr || mCutLine.isNull())
        return Tsrn::eOk;
    FwProfile::SectionLink cloned;
    const Tsrn::ErrorStatus es = linkOf(mCutLine, partInstance()).cloneInto(cloned, database(), idMap);
    // The copy has to point at its own sketch; keeping the source's id would leave two sections on
    // one cut line.
    copy->mCutLine = cloned.profile;
    return es;
}

Tsrn::ErrorStatus TsFwRadialSectionCutLine::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwRadialSection::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mCutLine);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRadialSectionCutLine::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwRadialSection::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId cut;
    // Follows the base class's fields, in the order dwgOutFields wrote them.
    filer->readSoftPointerId(&cut);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mCutLine = TsDbObjectId(cut);
    return Tsrn::eOk;
}
