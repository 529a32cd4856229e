// Picking a part: directly, or through block references nested to any depth.
#include "PartFixture.h"
#include "PartTestSupport.h"

#include "depmgr/TsFwDepMgr.h"
#include "part/FwPartPick.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnInput.h>

#include <gtest/gtest.h>

namespace {

// Drives a pick from its typed answer to the part it means. Each answer is a chain of entity
// handles joined by ">", outermost first, and is queued in the input service before pickEntity
// reads it. getPartFromPick then turns the picked entity and pick info into a part instance, whose
// id path and transform are checked against a small drawing of parts, lines and nested block
// references.
class PartPick : public PartFixture {
protected:
    static std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }
};

} // namespace

TEST_F(PartPick, APickFollowsBlockReferencesToThePartAtAnyDepth)
{
    const TsDbObjectId inner = block("INNER"), outer = block("OUTER");
    const TsDbObjectId nested = partIn(inner);
    // Shares INNER with the nested part, so a path can be valid all the way down and still end on
    // something that is no part.
    const TsDbObjectId line = append(inner, new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    const TsDbObjectId direct = partIn(db()->modelSpaceId());
    const TsDbObjectId looseLine = append(db()->modelSpaceId(), new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(0, 1, 0)));
    const TsDbObjectId oneDeep = append(db()->modelSpaceId(), new TsDbBlockReference(TsGePoint3d(10, 0, 0), inner));
    const TsDbObjectId innerInOuter = append(outer, new TsDbBlockReference(TsGePoint3d(0, 5, 0), inner));
    const TsDbObjectId twoDeep = append(db()->modelSpaceId(), new TsDbBlockReference(TsGePoint3d(0, 0, 7), outer));

    struct {
        std::string answer;
        Fw::Status status;
        TsDbObjectId entity;
        // Runs from the part outwards, the reverse of the typed answer, so front() is the part
        // itself. It stays empty where no part is expected.
        std::vector<TsDbObjectId> path;
    } cases[] = {
        {handle(direct), Fw::eOk, direct, {direct}},
        {handle(oneDeep) + ">" + handle(nested), Fw::eOk, oneDeep, {nested, oneDeep}},
        {handle(twoDeep) + ">" + handle(innerInOuter) + ">" + handle(nested), Fw::eOk, twoDeep,
         {nested, innerInOuter, twoDeep}},
        // A block reference without the entity hit inside it, or something else hit.
        {handle(twoDeep), Fw::eGenericError, twoDeep, {}},
        {handle(twoDeep) + ">" + handle(innerInOuter) + ">" + handle(line), Fw::eBadInput, twoDeep, {}},
        {handle(looseLine), Fw::eBadInput, looseLine, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        TsRnInput::instance().push(c.answer);
        DbRef<TsDbEntity> entity;
        TsFwPickInfo pick;
        ASSERT_EQ(pickEntity(entity, pick, nullptr, "Pick: "), Fw::eOk);
        // The prompt returns the outermost entity, even when the hit lies two references deep.
        EXPECT_EQ(entity.id(), c.entity);
        TsFwPartInstance instance;
        EXPECT_EQ(getPartFromPick(entity, pick, instance, 0), c.status);
        if (c.status == Fw::eOk) {
            EXPECT_EQ(instance.part().id(), c.path.front());
            EXPECT_EQ(instance.idArray(), c.path);
        }
    }
    // The nested transform: both block references move the part.
    TsRnInput::instance().push(handle(twoDeep) + ">" + handle(innerInOuter) + ">" + handle(nested));
    DbRef<TsDbEntity> entity;
    TsFwPickInfo pick;
    TsFwPartInstance instance;
    ASSERT_EQ(pickEntity(entity, pick, nullptr, "Pick: "), Fw::eOk);
    ASSERT_EQ(getPartFromPick(entity, pick, instance, 0), Fw::eOk);
    TsGeMatrix3d xform;
    instance.transform(xform);
    // The origin goes through innerInOuter (y + 5) and twoDeep (z + 7) to (0, 5, 7); losing either
    // reference would leave one coordinate at 0.
    TsGePoint3d origin(0, 0, 0);
    origin.transformBy(xform);
    EXPECT_NEAR(origin.y, 5, 1e-12);
    EXPECT_NEAR(origin.z, 7, 1e-12);

    // A path whose next entity is not in the block is refused at the prompt.
    TsRnInput::instance().clear();
    // The nested part lies in INNER, while twoDeep refers to OUTER, so leaving out innerInOuter
    // breaks the chain.
    TsRnInput::instance().push(handle(twoDeep) + ">" + handle(nested));
    EXPECT_NE(pickEntity(entity, pick, nullptr, "Pick: "), Fw::eOk);
}
