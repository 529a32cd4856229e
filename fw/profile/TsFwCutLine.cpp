#include "profile/TsFwCutLine.h"

#include "profile/src/FwSectionUses.h"

#include "app/TrxApi.h"
#include "app/msgfile/MessageFile.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeVector3d.h>

FW_DEFINE_DATABASE(TsFwCutLine, TsFwProfile2d, "FWCUTLINE")

namespace {
// The node's record, or null.
const TsFwVirtualGeometry* recordOf(const TsFwConstrainedGeometry* node, DbRef<TsFwVirtualGeometry>& keep)
{
    keep = DbRef<TsFwVirtualGeometry>(node->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return keep.isOpen() ? keep.get() : nullptr;
}
} // namespace

TsFwCutLine::TsFwCutLine(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                         const DbRef<TsFwConstraintGroup>& group, const TsFwProfileDescriptorTsMePtrList& descriptors)
    : TsFwProfile2d(part, plane, group, descriptors)
{}

void TsFwCutLine::addReference()
{
    assertWriteEnabled();
    ++mReferences;
}

void TsFwCutLine::releaseReference()
{
    if (mReferences == 0)
        return;
    assertWriteEnabled();
    if (--mReferences == 0) {
        setFlagBitOff(FwProfile::kUsedBySection);
        erase();
    }
}

bool TsFwCutLine::bIsValidCutLine() const
{
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return false;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group->getGeometryNodes(nodes);
    const TsDbObjectId h = group->refHorizontalDatum().id(), v = group->refVerticalDatum().id();
    auto drawnLine = [&](int i, DbRef<TsFwConstrainedGeometry>& node) -> const TsFwConstrainedLine* {
        if (nodes[i].id() == h || nodes[i].id() == v)
            return nullptr;
        node = DbRef<TsFwConstrainedGeometry>(nodes[i].id(), TsDb::kForRead);
        return node.isOpen() ? TsFwConstrainedLine::cast(node.get()) : nullptr;
    };
    int lines = 0;
    for (int i = 0; i < nodes.length() && lines < 3; ++i) {
        DbRef<TsFwConstrainedGeometry> node;
        if (drawnLine(i, node) != nullptr)
            ++lines;
    }
    bool haveReference = false;
    TsGeVector3d reference;
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> node;
        const TsFwConstrainedLine* line = drawnLine(i, node);
        DbRef<TsFwVirtualGeometry> keep;
        const TsFwVirtualGeometry* record = line != nullptr ? recordOf(line, keep) : nullptr;
        if (line == nullptr || (record != nullptr && record->isReadOnly() != 0))
            continue;
        TsGePoint3d root;
        TsGeVector3d direction;
        line->getLineData(&root, &direction);
        if (!haveReference) {
            reference = direction;
            haveReference = true;
            continue;
        }
        if (lines == 2)
            continue;
        if (!direction.isParallelTo(reference) && !direction.isCodirectionalTo(reference) &&
            !direction.isPerpendicularTo(reference))
            return false;
    }
    return true;
}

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
        DbRef<TsFwVirtualGeometry> keep;
        const TsFwVirtualGeometry* record = recordOf(node.get(), keep);
        if (record != nullptr && (record->isReadOnly() != 0 || record->isConstruction() != 0))
            continue;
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
    FwProfile::writeSectionUses(filer, mReferences);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwCutLine::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwProfile2d::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    return FwProfile::readSectionUses(filer, database(), mReferences);
}
