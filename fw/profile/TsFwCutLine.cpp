/*
 * Implements a sketch that counts its users and defends its geometry while it has any. Releasing
 * the last use clears the section flag and erases the object, while an erased host entity of a
 * flagged sketch is put down for recovery instead of being passed to the base class. Two separate
 * checks judge the sketch: one looks at the directions of its lines, the other at the kinds of
 * geometry in it. The use count is filed after the base class's fields and read back in the same
 * order. Loading the module also registers the delete-command steps and the section-line hooks.
 */
#include "profile/TsFwCutLine.h"

#include "profile/FwSectionUses.h"
#include "profile/src/FwSectionLineHooks.h"

#include "app/FwDeleteFeature.h"
#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>
#include <tsge/TsGeVector3d.h>

#include <algorithm>
#include <vector>

FW_DEFINE_DATABASE(TsFwCutLine, TsFwProfile2d, "FWCUTLINE")

namespace {
// The delete-feature command and the common programming interface learn of
// cut lines when the module's code is loaded.
const bool gHooksInstalled = [] {
    FwDeleteFeature::Hooks h;
    h.show = &TsFwCutLine::showForDelete;
    h.hide = &TsFwCutLine::hideAfterDelete;
    FwDeleteFeature::addHooks(h);
    FwProfile::installSectionLineHooks<TsFwCutLine>(FwSectionLines::kCutLine);
    return true;
}();
} // namespace

TsFwCutLine::TsFwCutLine(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                         const DbRef<TsFwConstraintGroup>& group, const TsFwProfileDescriptorTsMePtrList& descriptors)
    : TsFwProfile2d(part, plane, group, descriptors)
{}

bool TsFwCutLine::showForDelete(const DbRef<TsFwFeature>& feature, bool&)
{
    // The feature may be of another class, so the cast below decides before anything is changed;
    // false then tells the caller that nothing was shown.
    DbRef<TsFwCutLine> cut(feature.id(), TsDb::kForWrite);
    // Shown already when the first host entity of its sketch is visible.
    if (!cut.isOpen() || TsFwCutLine::cast(cut.get()) == nullptr ||
        FwProfile::sketchVisibility(*cut.get()) == TsDb::kVisible)
        return false;
    // Both states are lifted together, and hideAfterDelete sets both again; a change to one method
    // needs its counterpart in the other.
    cut->unblank();
    cut->unconsume();
    return true;
}

void TsFwCutLine::hideAfterDelete(const DbRef<TsFwFeature>& feature)
{
    DbRef<TsFwCutLine> cut(feature.id(), TsDb::kForWrite);
    if (!cut.isOpen() || TsFwCutLine::cast(cut.get()) == nullptr)
        return;
    cut->blank();
    cut->consume();
}

void TsFwCutLine::addReference()
{
    assertWriteEnabled();
    ++mReferences;
}

void TsFwCutLine::releaseReference()
{
    // The count is unsigned, so a release at 0 would wrap round to a huge number of users; it
    // returns before asking for write access.
    if (mReferences == 0)
        return;
    assertWriteEnabled();
    if (--mReferences == 0) {
        // The flag goes first because objectErased holds on to the sketch's entities as long as it
        // is set. With a count of 1, the release brings it to 0, clears the flag and then erases.
        setFlagBitOff(FwProfile::kUsedBySection);
        erase();
    }
}

Fw::Status TsFwCutLine::objectErased(const TsDbObject* object, bool erasing)
{
    // Un-erasing, a cut line that is itself erased, and one without the section flag all take the
    // ordinary route of the base class.
    if (object == nullptr || !erasing || isErased() || !isFlagBitOn(FwProfile::kUsedBySection))
        return TsFwProfile2d::objectErased(object, erasing);
    {
        // The block ends this write access before the base class is called at the bottom, for
        // objects that do not belong to the group.
        TsMeWriteAccess access(refConstraintGroup().id());
        auto* group = TsFwConstraintGroup::cast(access.object());
        if (group != nullptr && group->isInConstGroup(object) != 0) {
            // The group's recovery mark doubles as the memory of the message: once it is set,
            // further erased entities are recovered without telling the user again.
            if (!group->recoverObjectErasure())
                tsutPrintf("%s", messageOrDefault("\nSelected cutting line sketch can not be erased. \nIt is being "
                                                  "used in a section view.",
                                                  47, 7));
            // Written, so that an undo or an abort drops the flag too.
            group->assertWriteEnabled();
            group->setRecoverObjectErasure(1);
            // Returning here keeps the base class from handling the erasure, so the sketch does
            // not drop the geometry that is to come back.
            return Fw::eOk;
        }
    }
    return TsFwProfile2d::objectErased(object, erasing);
}

// Compares each editable line with the first editable one. Lines at 0, 90 and 180 degrees pass,
// lines at 0, 90 and 30 fail; a sketch with fewer than two editable lines has nothing to compare
// and passes.
bool TsFwCutLine::bIsValidCutLine() const
{
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return false;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group->getGeometryNodes(nodes);
    const TsDbObjectId h = group->refHorizontalDatum().id(), v = group->refVerticalDatum().id();
    // The drawn lines (datum lines aside) with their directions and whether their record is read-only.
    struct Drawn {
        TsGeVector3d direction;
        bool readOnly = false;
    };
    std::vector<Drawn> drawn;
    for (int i = 0; i < nodes.length(); ++i) {
        if (nodes[i].id() == h || nodes[i].id() == v)
            continue;
        DbRef<TsFwConstrainedGeometry> node(nodes[i].id(), TsDb::kForRead);
        const TsFwConstrainedLine* line = node.isOpen() ? TsFwConstrainedLine::cast(node.get()) : nullptr;
        if (line == nullptr)
            continue;
        Drawn d;
        {
            DbRef<TsFwVirtualGeometry> record(line->refTsFwVirtualGeometry().id(), TsDb::kForRead);
            d.readOnly = record.isOpen() && record->isReadOnly() != 0;
        }
        TsGePoint3d root;
        line->getLineData(&root, &d.direction);
        drawn.push_back(d);
    }
    // Read-only lines count here although their directions are not tested below, so two editable
    // lines and a read-only one are held to the rule for three. Only the difference between two
    // and more matters, hence the cap at 3.
    const std::size_t counted = std::min<std::size_t>(drawn.size(), 3);
    bool haveReference = false;
    TsGeVector3d reference;
    for (const Drawn& d : drawn) {
        if (d.readOnly)
            continue;
        if (!haveReference) {
            reference = d.direction;
            haveReference = true;
            continue;
        }
        // Exactly two lines may meet at any angle, for example 0 and 35 degrees.
        if (counted == 2)
            continue;
        if (!d.direction.isParallelTo(reference) && !d.direction.isCodirectionalTo(reference) &&
            !d.direction.isPerpendicularTo(reference))
            return false;
    }
    return true;
}

// Gives 0 when the group cannot be opened and 1 for a sketch without geometry; nodes that do not
// open are passed over.
int TsFwCutLine::isConstrainedGeometryValid() const
{
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return 0;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group->getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> node(nodes[i].id(), TsDb::kForRead);
        if (!node.isOpen())
            continue;
        {
            DbRef<TsFwVirtualGeometry> record(node->refTsFwVirtualGeometry().id(), TsDb::kForRead);
            if (record.isOpen() && (record->isReadOnly() != 0 || record->isConstruction() != 0))
                continue;
        }
        if (TsFwConstrainedLine::cast(node.get()) == nullptr && TsFwConstrainedPoint::cast(node.get()) == nullptr)
            return 0;
    }
    return 1;
}

int TsFwCutLine::selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    return api != nullptr ? api->selectCutLine(group, out) : 0;
}

TsMeDBString TsFwCutLine::userName() const { return messageOrDefault("Section Cutting Line", 11, 5); }

const char* TsFwCutLine::uiName() const { return messageOrDefault("CutLine", 11, 12); }

Tsrn::ErrorStatus TsFwCutLine::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwProfile2d::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The count must stay behind the base class's fields, where dwgInFields looks for it.
    FwProfile::writeSectionUses(filer, mReferences);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwCutLine::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwProfile2d::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    return FwProfile::readSectionUses(filer, TsFwAppl::getDatabaseVersion(database()), mReferences);
}
