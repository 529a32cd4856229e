// A sketch resolver read from a drawing older than 3.0.0.4 names the sketch's
// constraint group; after reading it names the sketch of the part that owns
// that group.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwNamedAppl.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwSketchGeomRes.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

namespace {
// Stores the version in the drawing's named application record, then calls clearAppl so that a
// copy already held by info does not stand in for the new value.
void setDrawingVersion(TsDbDatabase* db, const TsFwVersion& v)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    ASSERT_NE(info, nullptr);
    TsFwNamedAppl* record = nullptr;
    ASSERT_EQ(tsdbOpenObject(record, info->getNamedAppl(), TsDb::kForWrite), Tsrn::eOk);
    record->version = v;
    record->close();
    info->clearAppl();
}
} // namespace

TEST(ResolverRestore, AnOlderResolverNamesTheSketchOfThePartOwningItsGroup)
{
    PartFixture f;
    // The comma expression runs in order, once per process: the class descriptor is made first,
    // then the hierarchy is built with it included.
    static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        // The part is made active before the sketch is built, because makeSketchFromCurves is
        // given only the curves and no part.
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(f.part)), 0);
    }
    const TsGePoint3d c[] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
    std::vector<TsDbObjectId> curves;
    for (int k = 0; k < 4; ++k) {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        // The modulo closes the rectangle: for k = 3 the line runs from (0, 2, 0) back to c[0].
        auto* line = new TsDbLine(c[k], c[(k + 1) % 4]);
        TsDbObjectId id;
        ms->appendTsDbEntity(id, line);
        line->close();
        // Model space must be closed here, since the next pass opens it for write again.
        ms->close();
        curves.push_back(id);
    }
    DbRef<TsFwClosedProfile2d> sketch;
    ASSERT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk);
    TsDbObjectId group, point;
    {
        DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForRead);
        group = s->refConstraintGroup().id();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        // The corner (4, 2, 0) is where the second line ends and the third begins; the same point
        // is expected back after the restore.
        point = g->refFindPoint(TsGePoint3d(4, 2, 0), 1e-6).id();
    }
    ASSERT_FALSE(point.isNull());

    // The record as an older drawing holds it: the group in the sketch's place, no chain.
    TsFwSketchPointRes source(DbRef<TsFwConstrainedSketch>(group), DbRef<TsFwConstrainedPoint>(point), {});
    TsDbDwgFiler out(TsDb::kFileFiler, f.db);
    // The qualified call skips virtual dispatch, so only the base class fields are written and the
    // two ids below follow them directly.
    ASSERT_EQ(static_cast<const TsDbGeomRes&>(source).TsDbGeomRes::dwgOutFields(&out), Tsrn::eOk);
    out.writeSoftPointerId(group);
    out.writeSoftPointerId(point);
    setDrawingVersion(f.db, TsFwVersion(2, 0, 0, 28));
    TsDbDwgFiler in(TsDb::kFileFiler, f.db);
    in.setBuffer(out.buffer());
    auto* read = new TsFwSketchPointRes;
    ASSERT_EQ(read->dwgInFields(&in), Tsrn::eOk);
    TsDbObjectId id;
    ASSERT_EQ(TsDbGeomRes::addToDatabase(f.db, read, id), TsMe::eOk);
    DbRef<TsFwSketchPointRes> r(id, TsDb::kForWrite);
    // Reading alone leaves the group's id in place; the exchange for the sketch happens in
    // postRestore.
    EXPECT_EQ(r->sketch().id(), group) << "as filed";
    r->postRestore();
    EXPECT_EQ(r->sketch().id(), sketch.id()) << "the part's sketch that owns the group";
    TsGePoint3d at;
    EXPECT_EQ(r->pointAr(at, nullptr), TsMe::eOk) << "and it answers again";
    EXPECT_EQ(at, TsGePoint3d(4, 2, 0));
}
