/*
 * Ties the life of a break-line sketch to a count of its users. addReference and releaseReference
 * move the count, and the release that brings it to zero clears the section flag and erases the
 * sketch. The count is filed behind the closed profile's own fields, so dwgOutFields and
 * dwgInFields must keep the same order.
 */
#include "profile/TsFwBreakline.h"

#include "profile/FwProfileKernel.h"
#include "profile/FwSectionUses.h"
#include "profile/src/FwSectionLineHooks.h"

#include "app/TsFwAppl.h"

#include <tsdb/TsDbDwgFiler.h>

#include <string>

FW_DEFINE_DATABASE(TsFwBreakline, TsFwClosedProfile2d, "FWBRKLN2D")

namespace {
// The common programming interface learns of break lines when the module's code is loaded.
const bool gHooksInstalled =
    (FwProfile::installSectionLineHooks<TsFwBreakline>(FwSectionLines::kBreakLine), true);
} // namespace

TsFwBreakline::TsFwBreakline(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                             const DbRef<TsFwConstraintGroup>& group,
                             const TsFwProfileDescriptorTsMePtrList& descriptors)
    : TsFwClosedProfile2d(part, plane, group, descriptors)
{}

void TsFwBreakline::addReference()
{
    assertWriteEnabled();
    ++mReferences;
}

void TsFwBreakline::releaseReference()
{
    // A release with nothing counted is ignored: the unsigned count cannot wrap below zero, and
    // the sketch need not be open for write.
    if (mReferences == 0)
        return;
    assertWriteEnabled();
    if (--mReferences == 0) {
        setFlagBitOff(FwProfile::kUsedBySection);
        erase();
    }
}

const char* TsFwBreakline::uiName() const
{
    // Static, so the text is looked up once and the returned pointer stays valid.
    static const std::string name = FwProfile::resourceOrDefault(1976, "BreakLine");
    return name.c_str();
}

Tsrn::ErrorStatus TsFwBreakline::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwClosedProfile2d::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    FwProfile::writeSectionUses(filer, mReferences);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBreakline::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwClosedProfile2d::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    return FwProfile::readSectionUses(filer, TsFwAppl::getDatabaseVersion(database()), mReferences);
}
