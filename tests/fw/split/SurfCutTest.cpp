// The surface cut on a 40 x 30 x 20 box part (z from 0 to 20) with a host sheet body
// entity: the side kept, unite, the failures the feature answers, the stored body, the
// release and erase of the surface, and the record.
#include "SplitTestSupport.h"

#include "app/TrxApi.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateSurfCutEdited.h"
#include "feature/toolbody/TsFwSurfCut.h"
#include "feature/toolbody/TsFwSurfCutReactor.h"

#include <gkr/box.h>
#include <gkr/sheets.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbBody.h>

#include <functional>

namespace {

constexpr double kBox = 40.0 * 30.0 * 20.0;

// A one-face sheet: the parallelogram origin, right, right + left - origin, left,
// facing (right - origin) x (left - origin).
BODY* sheet(const position& origin, const position& left, const position& right)
{
    FACE* face = nullptr;
    EXPECT_TRUE(api_make_plface(origin, left, right, face).ok());
    FACE* faces[1] = {face};
    BODY* body = nullptr;
    EXPECT_TRUE(api_sheet_from_ff(1, faces, body).ok());
    ENTITY* own = nullptr;
    if (api_get_owner(face, own).ok() && own != nullptr)
        api_del_entity(own);
    return body;
}

// The sheet across the box at y = 10, from x -5..45 and z -5..25, facing +y (or -y).
BODY* sheetAtY(double y, bool facingPlusY = true)
{
    const position o(-5, y, -5), alongX(45, y, -5), alongZ(-5, y, 25);
    return facingPlusY ? sheet(o, alongX, alongZ) : sheet(o, alongZ, alongX);
}

struct SurfCutBox : SplitBox {
    SurfCutBox()
    {
        static const bool registered =
            (TsFwSurfCut::desc(), TsFwSurfCutReactor::desc(), TsDbBody::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    TsDbObjectId surface(BODY* body)
    {
        auto* e = new TsDbBody();
        e->setBody(body);
        return add(e);
    }
    Fw::Status surfCut(const TsDbObjectId& surface, TsDbObjectId& made, bool reversed = false,
                       TsFwSurfCut::OperationType op = TsFwSurfCut::kCut)
    {
        return TsFwSurfCut::make(DbRef__TsFwPart(part), surface, reversed, op, TsDbObjectId(), made);
    }
    bool visible(const TsDbObjectId& id) const
    {
        DbRef<TsDbBody> e(id, TsDb::kForRead);
        return e.isOpen() && e->visibility() == TsDb::kVisible;
    }
    bool marked(const TsDbObjectId& id) const
    {
        DbRef<TsDbBody> e(id, TsDb::kForRead);
        return e.isOpen() && !e->xData("VMEK_NO_VIS").isEmpty() && e->xData("VMEK_NO_VIS").size() > 1;
    }
};

struct CutCase {
    const char* name;
    double y;
    bool facingPlusY;
    bool reversed;
    double volume;
};

TEST(SurfCut, AnOpenSheetAcrossTheBoxKeepsTheSideItFacesUnlessReversed)
{
    const CutCase cases[] = {
        {"facing +y", 10, true, false, 40 * 20 * 20},
        {"facing +y reversed", 10, true, true, 40 * 10 * 20},
        {"facing -y", 10, false, false, 40 * 10 * 20},
        {"facing -y at 25 reversed", 25, false, true, 40 * 5 * 20},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        SurfCutBox b;
        const TsDbObjectId s = b.surface(sheetAtY(c.y, c.facingPlusY));
        TsDbObjectId cut;
        ASSERT_EQ(b.surfCut(s, cut, c.reversed), Fw::eOk);
        ASSERT_EQ(b.update(), Fw::eOk);
        EXPECT_NEAR(b.volume(), c.volume, 1e-6);
        EXPECT_EQ(b.faceCount(), 6);
        // The cut face is named by the cut's first tool surface; the surface is hidden,
        // marked and watched.
        EXPECT_EQ(b.surfaceIds(cut), std::multiset<long>{1});
        EXPECT_FALSE(b.visible(s));
        EXPECT_TRUE(b.marked(s));
        FwObjectRead<TsFwSurfCut> f(cut);
        EXPECT_FALSE(f->reactorId().isNull());
        EXPECT_NE(f->getBody(), nullptr);
        EXPECT_EQ(f->maskBit(), 0x40u);
    }
}

struct ScriptedSurfCutEdit : Klvx::Fw::TrxApi {
    std::function<int(int&, int&)> change;
    ScriptedSurfCutEdit() { Klvx::Fw::TrxApi::set(this); }
    ~ScriptedSurfCutEdit() override { Klvx::Fw::TrxApi::set(nullptr); }
    int editSurfCut(int& operation, int& reversed) override { return change(operation, reversed); }
};

TEST(SurfCut, AnEditShowsTheSurfaceOnThePartBeforeTheCutInItsOwnModelState)
{
    SurfCutBox b;
    const TsDbObjectId s = b.surface(sheetAtY(10));
    TsDbObjectId cut;
    ASSERT_EQ(b.surfCut(s, cut), Fw::eOk);
    ASSERT_EQ(b.update(), Fw::eOk);
    ASSERT_NEAR(b.volume(), 40 * 20 * 20, 1e-6);
    ScriptedSurfCutEdit dialog;
    const auto edit = [&] {
        DbRef<TsFwSurfCut> w(cut, TsDb::kForWrite);
        TsFwFeatureId id;
        return w->edit(id);
    };
    dialog.change = [&](int& operation, int& reversed) {
        // The whole box, the surface shown, the model editing this cut.
        EXPECT_NEAR(b.volume(), kBox, 1e-6);
        EXPECT_TRUE(b.visible(s));
        b.withMgr([&](TsFwDepMgr* m) {
            EXPECT_EQ(m->modelState(), FwModelState::SurfCutEdited);
            const auto* state = dynamic_cast<const TsFwDepMgrStateSurfCutEdited*>(m->currentState());
            EXPECT_EQ(state != nullptr ? state->editedFeatureId() : TsDbObjectId(), cut);
        });
        EXPECT_EQ(operation, TsFwSurfCut::kCut);
        EXPECT_EQ(reversed, 0);
        reversed = 1;
        return 0;
    };
    ASSERT_EQ(edit(), Fw::eOk);
    ASSERT_EQ(b.update(), Fw::eOk);
    EXPECT_NEAR(b.volume(), 40 * 10 * 20, 1e-6);
    EXPECT_FALSE(b.visible(s)) << "the surface is hidden again by the cut";
    b.withMgr([](TsFwDepMgr* m) { EXPECT_NE(m->modelState(), FwModelState::SurfCutEdited); });

    // An answer that is no operation changes nothing.
    dialog.change = [](int& operation, int&) {
        operation = 7;
        return 0;
    };
    EXPECT_EQ(edit(), TsFwSurfCut::kFailed);
    ASSERT_EQ(b.update(), Fw::eOk);
    EXPECT_NEAR(b.volume(), 40 * 10 * 20, 1e-6);
    FwObjectRead<TsFwSurfCut> f(cut);
    EXPECT_EQ(f->operationType(), TsFwSurfCut::kCut);
}

TEST(SurfCut, UniteAddsTheRegionAClosedSurfaceBoundsAndAnOpenSheetIsRefused)
{
    {
        // A 10 x 30 x 20 block beside the box at x 40..50: 30000 in all.
        SurfCutBox b;
        BODY* block = nullptr;
        ASSERT_TRUE(api_make_cuboid(10, 30, 20, block).ok());
        ASSERT_TRUE(api_apply_transf(block, translate_transf(vector(45, 15, 10))).ok());
        TsDbObjectId cut;
        ASSERT_EQ(b.surfCut(b.surface(block), cut, false, TsFwSurfCut::kUnite), Fw::eOk);
        ASSERT_EQ(b.update(), Fw::eOk);
        EXPECT_NEAR(b.volume(), kBox + 10 * 30 * 20, 1e-6);
    }
    {
        // A closed tool cut keeps what it encloses: the block over x 30..50 leaves 10 x 30 x 20.
        SurfCutBox b;
        BODY* block = nullptr;
        ASSERT_TRUE(api_make_cuboid(20, 30, 20, block).ok());
        ASSERT_TRUE(api_apply_transf(block, translate_transf(vector(40, 15, 10))).ok());
        TsDbObjectId cut;
        ASSERT_EQ(b.surfCut(b.surface(block), cut), Fw::eOk);
        ASSERT_EQ(b.update(), Fw::eOk);
        EXPECT_NEAR(b.volume(), 10 * 30 * 20, 1e-6);
    }
    {
        // An open sheet united leaves faces hanging off the solid: refused, part whole.
        SurfCutBox b;
        TsDbObjectId cut;
        ASSERT_EQ(b.surfCut(b.surface(sheetAtY(10)), cut, false, TsFwSurfCut::kUnite), Fw::eOk);
        b.update();
        EXPECT_EQ(b.statusOf(cut), TsFwSurfCut::kKernelFailed);
        EXPECT_NEAR(b.volume(), kBox, 1e-6);
    }
}

TEST(SurfCut, ASurfaceThatMissesOrStopsInsideThePartOrABadOperationFailsAndLeavesThePartWhole)
{
    struct Case {
        const char* name;
        BODY* (*make)();
        int op;
        Fw::Status status;
    };
    const Case cases[] = {
        {"misses the part", [] { return sheetAtY(50); }, TsFwSurfCut::kCut, TsFwSurfCut::kNoIntersection},
        {"stops inside the part",
         [] { return sheet(position(-5, 10, -5), position(20, 10, -5), position(-5, 10, 25)); }, TsFwSurfCut::kCut,
         TsFwSurfCut::kKernelFailed},
        {"operation 3", [] { return sheetAtY(10); }, 3, TsFwSurfCut::kKernelFailed},
        {"beyond the model's extents",
         [] { return sheet(position(-5, 10, -5), position(1e11, 10, -5), position(-5, 10, 25)); }, TsFwSurfCut::kCut,
         TsFwSurfCut::kInvalidSurface},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfCutBox b;
        TsDbObjectId cut;
        ASSERT_EQ(b.surfCut(b.surface(c.make()), cut), Fw::eOk);
        {
            DbRef<TsFwSurfCut> f(cut, TsDb::kForWrite);
            f->setOperationType(static_cast<TsFwSurfCut::OperationType>(c.op));
        }
        b.update();
        EXPECT_EQ(b.statusOf(cut), c.status);
        EXPECT_NEAR(b.volume(), kBox, 1e-6);
        // A failed compute keeps no copy its rolled-back board freed: the next compute
        // copies the surface again and fails the same way, not 5012.
        EXPECT_EQ(b.statusOf(cut), c.status);
        FwObjectRead<TsFwSurfCut> f(cut);
        EXPECT_EQ(f->getBody(), nullptr);
    }
    // A surface entity that holds no body is no surface.
    SurfCutBox b;
    TsDbObjectId cut;
    EXPECT_EQ(b.surfCut(b.add(new TsDbBody()), cut), TsFwSurfCut::kInvalidSurface);
    EXPECT_TRUE(cut.isNull());
}

TEST(SurfCut, AReleasedSurfaceIsShownUnmarkedAndTheCutGoesOnFromItsStoredBody)
{
    SurfCutBox b;
    const TsDbObjectId s = b.surface(sheetAtY(10));
    TsDbObjectId cut;
    ASSERT_EQ(b.surfCut(s, cut), Fw::eOk);
    ASSERT_EQ(b.update(), Fw::eOk);
    {
        DbRef<TsFwSurfCut> f(cut, TsDb::kForWrite);
        f->releaseSurface();
        EXPECT_TRUE(f->refSurface().isNull());
        EXPECT_TRUE(f->reactorId().isNull());
    }
    EXPECT_TRUE(b.visible(s));
    EXPECT_FALSE(b.marked(s));
    // Erasing the surface now touches the cut no more: it computes from its copy.
    {
        DbRef<TsDbBody> e(s, TsDb::kForWrite);
        e->erase(true);
    }
    EXPECT_EQ(b.statusOf(cut), Fw::eOk);
    // Without a stored body either there is nothing to cut with.
    {
        DbRef<TsFwSurfCut> f(cut, TsDb::kForWrite);
        f->setBody(nullptr);
    }
    EXPECT_EQ(b.statusOf(cut), TsFwSurfCut::kInvalidSurface);
}

TEST(SurfCut, AnInstanceMovesOnlyTheWorkingCopyNeverTheStoredBody)
{
    SurfCutBox b;
    TsDbObjectId cut;
    ASSERT_EQ(b.surfCut(b.surface(sheetAtY(10)), cut), Fw::eOk);
    ASSERT_EQ(b.update(), Fw::eOk);
    // Computed for an instance moved 5 along y, twice, from the stored body alone (the
    // surface let go, so nothing refreshes it), the changes kept: the body stays put.
    {
        DbRef<TsFwSurfCut> f(cut, TsDb::kForWrite);
        f->releaseSurface();
    }
    TsGeMatrix3d shift;
    shift.setToTranslation(TsGeVector3d(0, 5, 0));
    const TsFwComputeAsInstanceContext instance(shift, TsFwParentFeatureIdList(), true);
    for (int i = 0; i < 2; ++i) {
        api_bb_begin();
        b.withNode(cut, [&](TsFwDepNode* n) { n->compute(instance); });
        outcome kept;
        api_bb_end(kept);
    }
    {
        FwObjectRead<TsFwSurfCut> f(cut);
        const box bx = get_body_box(f->getBody());
        EXPECT_NEAR(bx.low().y(), 10, 1e-9);
        EXPECT_NEAR(bx.high().y(), 10, 1e-9);
    }
}

TEST(SurfCut, ErasingTheCutErasesItsSurface)
{
    SurfCutBox b;
    const TsDbObjectId s = b.surface(sheetAtY(10));
    TsDbObjectId cut;
    ASSERT_EQ(b.surfCut(s, cut), Fw::eOk);
    ASSERT_EQ(b.update(), Fw::eOk);
    {
        DbRef<TsFwSurfCut> f(cut, TsDb::kForWrite);
        ASSERT_EQ(f->erase(true), Tsrn::eOk);
    }
    EXPECT_TRUE(s.isErased());
}

TEST(SurfCutRecord, FieldsComeBackThroughTheFileAndUndoFilersAndOperationZeroReadsAsCut)
{
    SurfCutBox b;
    TsDbObjectId cut;
    ASSERT_EQ(b.surfCut(b.surface(sheetAtY(10)), cut), Fw::eOk);
    ASSERT_EQ(b.update(), Fw::eOk);
    DbRef<TsFwSurfCut> f(cut, TsDb::kForWrite);
    f->setOperationType(TsFwSurfCut::kUnite);
    f->setSurfCutModified();
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, b.db);
        ASSERT_EQ(f->dwgOutFields(&out), Tsrn::eOk);
        TsFwSurfCut back;
        back.setSurfCutModified();
        out.seek(0);
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        EXPECT_TRUE(out.atEnd());
        EXPECT_EQ(back.refSurface(), f->refSurface());
        EXPECT_EQ(back.operationType(), TsFwSurfCut::kUnite);
        ASSERT_NE(back.getBody(), nullptr);
        EXPECT_FALSE(back.hasFrame());
        EXPECT_EQ(back.wasSurfCutModified(), kind != TsDb::kUndoFiler);
    }
    // The last byte is the operation; a record holding 0 is a cut.
    TsDbDwgFiler out(TsDb::kFileFiler, b.db);
    ASSERT_EQ(f->dwgOutFields(&out), Tsrn::eOk);
    out.seek(out.tell() - 1);
    out.writeUInt8(0);
    out.seek(0);
    TsFwSurfCut back;
    ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
    EXPECT_EQ(back.operationType(), TsFwSurfCut::kCut);
}

} // namespace
