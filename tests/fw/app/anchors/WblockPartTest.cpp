// A part written out by a wblock opens whole from the written drawing: its
// base feature, body id, parameter scope and display manager live there, it
// is one of the drawing's local parts and its tags name its own features.
#include "../../part/PartFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "part/FwPartTags.h"
#include "part/TsFwBase.h"

#include <tsdb/TsDbBlockTableRecord.h>

#include <gkr/topology.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WblockPart : public PartFixture {
protected:
    // The first part of the database's model space (null when there is none).
    static TsDbObjectId firstPart(TsDbDatabase& d)
    {
        TsDbBlockTableRecord* ms = nullptr;
        if (tsdbOpenObject(ms, d.modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
            return {};
        TsDbObjectId found;
        for (const TsDbObjectId& id : ms->entityIds())
            if (found.isNull() && DbRef__TsFwPart(id, TsDb::kForRead).isOpen())
                found = id;
        ms->close();
        return found;
    }
};

TEST_F(WblockPart, AWholeDrawingWblockWritesThePartWholeAndItReopens)
{
    const DbRef__TsFwPart source = boxPart("0,0,0", "2,3,4");
    ASSERT_FALSE(source.isNull());
    {
        // Each face named by the base, as an update names them.
        DbRef__TsFwPart p(source.id(), TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        ASSERT_EQ(faces.count(), 6);
        for (int i = 0; i < faces.count(); ++i)
            new ATTRIB_STAG(static_cast<FACE*>(faces[i])->geometry(), TsFwParentFeatureIdList(),
                            DbRef__TsFwFeature(p->base().id()), i + 1);
    }
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> out(raw);
    const std::string path = file("w.dwg");
    ASSERT_EQ(out->saveAs(path.c_str()), Tsrn::eOk);

    TsDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(path.c_str()), Tsrn::eOk);
    for (const auto& problem : back.loadProblems())
        ADD_FAILURE() << problem.message;
    DbRef__TsFwPart part(firstPart(back), TsDb::kForRead);
    ASSERT_TRUE(part.isOpen());
    // The part's own objects, each in the written drawing.
    const TsDbObjectId objects[] = {part->base().id(), part->bodyId().id(), part->paramScope().id(),
                                    part->displayMgr().id()};
    for (const TsDbObjectId& id : objects) {
        EXPECT_FALSE(id.isNull());
        EXPECT_EQ(id.database(), &back);
        TsDbObject* obj = nullptr;
        EXPECT_EQ(tsdbOpenObject(obj, id, TsDb::kForRead), Tsrn::eOk);
        if (obj)
            obj->close();
    }
    ASSERT_EQ(part->getAllFeatures().length(), 1);
    EXPECT_EQ(part->getAllFeatures()[0].id(), part->base().id());
    EXPECT_NEAR(volume(part->getBody()), 24.0, 1e-6);

    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(&back).id(), TsDb::kForWrite);
    ASSERT_TRUE(mgr.isOpen());
    TsFwDepMgr::PartArray locals;
    mgr->getLocalParts(locals);
    ASSERT_EQ(locals.length(), 1);
    EXPECT_EQ(locals[0].id(), part.id());

    // Every face tag names the written base feature.
    FwPartTags tags(part->getBody(), nullptr, 0);
    ASSERT_EQ(tags.faceTags().size(), 6u);
    for (ENTITY* e : tags.faceTags())
        EXPECT_EQ(static_cast<ATTRIB_STAG*>(e)->featureId().leafFeature().id(), part->base().id());
}

} // namespace
