// Walks over a part's features and graph: features by kind, user-created
// iteration, root and active nodes and tool-body use.
#include "part/TsFwPart.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwVolumeFeat.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeObject.h>

namespace {

bool inWorkingDatabase(const TsFwPart* part)
{
    // Without the null test, a part with no database would match whenever no working database is
    // set.
    return part != nullptr && part->database() != nullptr && part->database() == tsdbWorkingDatabase();
}

// Runs fn on every tool-body part of `part` that opens and lies in its
// working database, from the last to the first when `reverse` is set.
template <class Fn>
void forEachLocalToolBody(const TsFwPart& part, bool reverse, Fn fn)
{
    DbRefTsMeValArray<TsFwPart> tools;
    part.getToolBodies(tools);
    const int n = tools.length();
    for (int k = 0; k < n; ++k) {
        // With three tools, reverse visits 2, 1, 0; otherwise 0, 1, 2.
        const int i = reverse ? n - 1 - k : k;
        // External references are dropped before the open, so no part of another drawing is opened
        // here.
        if (tools[i].isNull() || tools[i].isExternal(part.database()))
            continue;
        DbRef<TsFwPart> tool(tools[i].id(), TsDb::kForRead);
        if (tool.isOpen() && inWorkingDatabase(tool.get()))
            fn(*tool.get());
    }
}

} // namespace

Fw::Status TsFwPart::getFeatures(std::uint32_t mask, TsFwFeatureTsMeDbRefArray& out, bool includeToolBodies,
                                 bool skipComposite) const
{
    assertReadEnabled();
    // Features of tool bodies go in ahead of the part's own. The false argument stops the
    // recursion after one level.
    if (includeToolBodies)
        forEachLocalToolBody(*this, true, [&](const TsFwPart& tool) { tool.getFeatures(mask, out, false, skipComposite); });
    for (int i = 0; i < mFeatures.length(); ++i) {
        DbRef__TsFwFeature f(mFeatures[i].id(), TsDb::kForRead);
        if (!f.isOpen() || !f->isUserCreated())
            continue;
        // A feature passes if it shares a bit with the mask: mask 6 takes maskBit() 2 or 4 but not
        // 8. kAllFeatures skips the test altogether.
        if (mask != kAllFeatures && (f->maskBit() & mask) == 0)
            continue;
        if (skipComposite && f->isInComposite())
            continue;
        out.append(mFeatures[i]);
    }
    return Fw::eOk;
}

void TsFwPart::getFeature(const TsRxClass* cls, TsFwFeatureTsMeDbRefArray& out, bool includeToolBodies) const
{
    // Here the part's own features come first and the tools follow in forward order, the opposite
    // of getFeatures.
    getFeature(cls, out);
    if (includeToolBodies)
        forEachLocalToolBody(*this, false, [&](const TsFwPart& tool) { tool.getFeature(cls, out); });
}

int TsFwPart::firstVolumeFeatureIndex() const
{
    assertReadEnabled();
    // Peeked rather than opened: the caller may hold a feature open for write.
    for (int i = 0; i < mFeatures.length(); ++i)
        if (TsFwVolumeFeat::cast(tsmePeekObject(mFeatures[i].id())) != nullptr)
            return i;
    return -1;
}

void TsFwPart::getFirstUserCreatedFeature(DbRef__TsFwFeature& out) const { nextUserCreatedFrom(0, out); }

void TsFwPart::getNextUserCreatedFeature(const DbRef__TsFwFeature& feature, DbRef__TsFwFeature& next) const
{
    // The index is found before next is written, so a caller may pass the same variable for both
    // arguments when iterating.
    const int at = featureIndex(feature);
    // Without this exit, an unknown feature's -1 would become index 0 below and restart the
    // iteration at the first feature.
    if (at < 0) {
        next = DbRef__TsFwFeature();
        return;
    }
    // After the last feature the start index equals the length, the loop does not run, and next
    // comes back null.
    nextUserCreatedFrom(at + 1, next);
}

void TsFwPart::nextUserCreatedFrom(int index, DbRef__TsFwFeature& out) const
{
    assertReadEnabled();
    // Cleared up front, so a null reference tells the caller that no user-created feature is left.
    out = DbRef__TsFwFeature();
    for (int i = index < 0 ? 0 : index; i < mFeatures.length(); ++i) {
        DbRef__TsFwFeature f(mFeatures[i].id(), TsDb::kForRead);
        if (f.isOpen() && f->isUserCreated()) {
            out = mFeatures[i];
            return;
        }
    }
}

int TsFwPart::usedAsToolbody() const
{
    const DbRef__TsFwFeature b = bridge();
    if (b.isNull())
        return 0;
    DbRef__TsFwFeature node(b.id(), TsDb::kForRead);
    if (!node.isOpen())
        return 0;
    TsMeDGrNodeTsMeDbRefArray successors;
    // Only parametric boolean ordering edges are followed: a successor of the bridge along one of
    // them means the part serves as a tool body.
    node->getSuccessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, successors, 0);
    return successors.isEmpty() ? 0 : 1;
}

void TsFwPart::getAllActiveNodes(TsMeDGrNodeTsMeDbRefArray& out, bool includeToolBodies) const
{
    assertReadEnabled();
    if (includeToolBodies)
        forEachLocalToolBody(*this, false, [&](const TsFwPart& tool) { tool.getAllActiveNodes(out, false); });
    TsMeDGrNodeTsMeDbRefArray seeds, found;
    for (int i = 0; i < mFeatures.length(); ++i)
        seeds.append(DbRef<TsMeDGrNode>(mFeatures[i].id()));
    DbRef<TsFwDepMgr> mgr(depMgr().id(), TsDb::kForRead);
    // Leaving here keeps the nodes already added by tool bodies.
    if (!mgr.isOpen() || seeds.isEmpty())
        return;
    // Boolean ordering edges are excluded, so the walk does not cross them into other parts.
    mgr->findAffectedNodes(seeds, &found, &TsMeDGraph::rFIFOSelectNode,
                           &TsFwDepMgr::bExcludeParametricBooleanOrderingEdges);
    // The manager is needed only for the walk; it is let go before nodes are opened below.
    mgr.release();
    for (int i = 0; i < found.length(); ++i) {
        const auto* node = TsFwDepNode::cast(tsmePeekObject(found[i].id()));
        // Declared outside the if so that a node opened as a fallback stays open until
        // isExcluded() has been asked.
        DbRef<TsFwDepNode> opened;
        if (node == nullptr) {
            opened = DbRef<TsFwDepNode>(found[i].id(), TsDb::kForRead);
            node = opened.isOpen() ? opened.get() : nullptr;
        }
        if (node != nullptr && !node->isExcluded())
            out.append(found[i]);
    }
}
