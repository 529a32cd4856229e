// The service's consistency check of the current drawing, level by level, on
// real parts and their features.
#include "../../part/PartFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwService.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/TsFwParentFeatureIdList.h"

#include <gkr/topology.h>

#include <gtest/gtest.h>

namespace {

class DatabaseCheck : public PartFixture {
protected:
    // A feature at the end of the part, joined to the graph.
    TsDbObjectId feature(const DbRef__TsFwPart& part)
    {
        const TsDbObjectId id = graphNode(part);
        installAtEnd(part, id);
        return id;
    }
    std::string levels() const
    {
        std::string s;
        for (short level = 1; level <= 4; ++level)
            s += TsFwService::isDBValid(level) ? '1' : '0';
        return s;
    }
};

TEST_F(DatabaseCheck, EachLevelAddsItsTest)
{
    const DbRef__TsFwPart a = boxPart("0,0,0", "2,2,2");
    const DbRef__TsFwPart b = boxPart("5,0,0", "7,2,2");
    ASSERT_FALSE(a.isNull() || b.isNull());
    EXPECT_EQ(levels(), "1111"); // no active part: none to check
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        ASSERT_TRUE(appl.isOpen());
        appl->setActivePart(a);
    }
    const TsDbObjectId fa = feature(a);
    const TsDbObjectId fb = feature(b);
    EXPECT_EQ(levels(), "1111");

    // A feature of one part feeding a feature of another.
    {
        DbRef<TsFwDepNode> node(fb, TsDb::kForWrite);
        ASSERT_TRUE(node.isOpen());
        ASSERT_EQ(node->connectDepNode(DbRef<TsFwDepNode>(fa)), Fw::eOk);
    }
    EXPECT_EQ(levels(), "1110");

    // A part whose own data no longer holds (a tag of a feature that is gone).
    {
        DbRef__TsFwPart p(b.id(), TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        new ATTRIB_STAG(static_cast<FACE*>(faces[0])->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(), 1);
    }
    EXPECT_EQ(levels(), "1100");

    // The same damage to the active part fails from level two.
    {
        DbRef__TsFwPart p(a.id(), TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        new ATTRIB_STAG(static_cast<FACE*>(faces[0])->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(), 1);
    }
    EXPECT_EQ(levels(), "1000");
}

} // namespace
