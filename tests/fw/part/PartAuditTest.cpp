// The part audit repairs what a damaged drawing leaves dangling; the manager's
// audit drops lost parts and brings their features' nodes back.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/TsFwParentFeatureIdList.h"

#include <gkr/api.h>
#include <gkr/topology.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeWriteAccess.h>

#include <functional>

namespace {

class PartAuditTest : public PartFixture {
protected:
    // Problems the audit counts for the part after `damage`, less those of an
    // undamaged part (which counts a missing base feature when parts are made
    // without one).
    int problemsAfter(const std::function<void(TsFwPart*)>& damage)
    {
        const int baseline = auditOf(boxPart("0,0,0", "1,1,1"), nullptr);
        return auditOf(boxPart("0,0,0", "2,2,2"), damage) - baseline;
    }
    int auditOf(const DbRef__TsFwPart& part, const std::function<void(TsFwPart*)>& damage)
    {
        mPart = part;
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        EXPECT_TRUE(p.isOpen());
        if (damage)
            damage(p.operator->());
        TsMeAuditContext context;
        EXPECT_EQ(p->audit(context), 1);
        EXPECT_EQ(context.numErrors(), context.numFixes());
        return context.numErrors();
    }
    // A feature of the part; a lost one is erased at once, so its id no
    // longer opens.
    TsDbObjectId feature(bool lost)
    {
        auto* f = new FwPartTestFeature;
        f->mPart = mPart;
        TsDbObjectId id;
        EXPECT_EQ(db()->addTsDbObject(id, f), Tsrn::eOk);
        if (lost)
            f->erase();
        f->close();
        return id;
    }
    static SURFACE* firstSurface(TsFwPart* p)
    {
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        return static_cast<FACE*>(faces[0])->geometry();
    }
    static int stagCount(BODY* body)
    {
        int n = 0;
        ENTITY_LIST faces;
        api_get_faces(body, faces);
        for (int i = 0; i < faces.count(); ++i)
            for (ATTRIB* a = find_attrib(static_cast<FACE*>(faces[i])->geometry(), get_ATTRIB_FW_TYPE(),
                                         get_ATTRIB_STAG_TYPE());
                 a; a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
                ++n;
        return n;
    }

    DbRef__TsFwPart mPart;
};

TEST_F(PartAuditTest, RepairsAreCountedOncePerProblem)
{
    EXPECT_EQ(problemsAfter(nullptr), 0);
    EXPECT_EQ(problemsAfter([](TsFwPart* p) { p->setTableDriven(true); }), 1);
    EXPECT_FALSE(DbRef__TsFwPart(mPart.id(), TsDb::kForRead)->isTableDriven());

    // Three lost features in a row are all removed, the sound one stays.
    DbRef__TsFwFeature kept;
    EXPECT_EQ(problemsAfter([&](TsFwPart* p) {
                  kept = DbRef__TsFwFeature(feature(false));
                  TsFwFeatureTsMeDbRefArray list;
                  for (int i = 0; i < 3; ++i)
                      list.append(feature(true));
                  list.append(kept);
                  p->installAtFeatureIdx(0, list);
              }),
              3);
    {
        DbRef__TsFwPart p(mPart.id(), TsDb::kForRead);
        ASSERT_EQ(p->getAllFeatures().length(), 2); // the kept one before the base
        EXPECT_EQ(p->getAllFeatures()[0].id(), kept.id());
        EXPECT_EQ(p->getAllFeatures()[1].id(), p->base().id());
    }

    // Only the face tag without a feature goes; one whose feature lies in
    // another part stays.
    int tagsLeft = -1;
    EXPECT_EQ(problemsAfter([&](TsFwPart* p) {
                  const TsDbObjectId foreign = feature(false);
                  new ATTRIB_STAG(firstSurface(p), TsFwParentFeatureIdList(), DbRef__TsFwFeature(), 3);
                  new ATTRIB_STAG(firstSurface(p), TsFwParentFeatureIdList(), DbRef__TsFwFeature(foreign), 4);
              }),
              1);
    tagsLeft = stagCount(DbRef__TsFwPart(mPart.id(), TsDb::kForRead)->getBody());
    EXPECT_EQ(tagsLeft, 1);
}

TEST_F(PartAuditTest, ManagerAuditDropsLostPartsAndBringsBackFeatureNodes)
{
    const DbRef__TsFwPart lost = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwPart part = boxPart("3,0,0", "4,1,1");
    // A feature of the manager that the graph no longer lists.
    const TsDbObjectId feature = graphNode(part);
    ASSERT_FALSE(feature.isNull());
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        TsFwFeatureTsMeDbRefArray one;
        one.append(feature);
        p->installAtFeatureIdx(0, one);
    }
    const TsDbObjectId mgrId = TsFwAppl::getDepMgr(db()).id();
    TsMeWriteAccess access(mgrId);
    auto* mgr = TsFwDepMgr::cast(access.object());
    ASSERT_NE(mgr, nullptr);
    ASSERT_EQ(mgr->deleteGraphNode(DbRef<TsMeDGrNode>(feature)), 0);
    TsMeAuditContext baseline;
    mgr->audit(baseline);
    ASSERT_TRUE(mgr->isGraphNode(feature));
    ASSERT_EQ(mgr->deleteGraphNode(DbRef<TsMeDGrNode>(feature)), 0);
    {
        TsMeWriteAccess erase(lost.id());
        ASSERT_EQ(erase.object()->erase(), Tsrn::eOk);
    }
    TsMeAuditContext context;
    EXPECT_EQ(mgr->audit(context), 1);
    TsFwDepMgr::PartArray parts;
    mgr->getLocalParts(parts);
    ASSERT_EQ(parts.length(), 1);
    EXPECT_EQ(parts[0].id(), part.id());
    EXPECT_TRUE(mgr->isGraphNode(feature));
    // The baseline counted the lost node and both parts' own audits; now the
    // lost node and one part's audit: the erased part took its own nodes
    // along and left the local parts itself.
    const int perPart = (baseline.numErrors() - 1) / 2;
    EXPECT_EQ(context.numErrors(), 1 + perPart);
}

} // namespace
