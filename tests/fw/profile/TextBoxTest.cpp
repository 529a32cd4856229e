// The text box of a text profile in a drawing of the host: its display through the
// feature's states, its refusals of host edits and erasures, and how it is made.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwInternalApi.h"
#include "app/TsFwService.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/KlvxTextDisplay.h"
#include "feature/TsFwFeatureId.h"
#include "profile/KlvxTextProfile.h"
#include "part/TsFwPartInstance.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualGeometry.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/commands/FwTextCommand.h"

#include <tsdb/TsDbObjectReactor.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsEdCommandStack.h>
#include <win/WinGdi.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }

// Counts the modifications of the object it is attached to.
class ModifiedCounter : public TsDbObjectReactor {
public:
    void modified(const TsDbObject*) override { ++count; }
    int count = 0;
};

// What the test command runs, inside a host command of the name it was given.
std::function<void()> gInCommand;
void runInCommand()
{
    if (gInCommand)
        gInCommand();
}

class TextBox : public PartFixture {
protected:
    TsDbObjectId text;
    std::vector<TsDbObjectId> geometry;      // the group's nodes' host entities, by position
    TsDbObjectId angleDim, heightDim;

    void SetUp() override
    {
        PartFixture::SetUp();
        setenv("FW_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 1);
        winReloadFonts();
        for (const char* name : {"FILLET", "MOVE2", "TRIM"})
            tsedRegCmds()->addCommand("FWTEXTTESTS", name, name, TsRx::kModal, &runInCommand);
    }
    void TearDown() override
    {
        gInCommand = nullptr;
        tsedRegCmds()->removeGroup("FWTEXTTESTS");
        PartFixture::TearDown();
    }

    // The letter O, baseline (0,0) to (30,0), 10 high, in a part with a body or an empty one.
    void make(bool withBody)
    {
        DbRef__TsFwPart part;
        if (withBody) {
            part = boxPart("-10,-10,-10", "40,20,0");
        } else {
            TsFwDepNodeDbContext ctx(db(), nullptr, 1);
            part = DbRef__TsFwPart(TsFwPart::make(&ctx, static_cast<BODY*>(nullptr), db()->modelSpaceId()).id());
        }
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
            ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
            appl->setActivePart(DbRef<TsFwPart>(part.id()));
        }
        ASSERT_EQ(makeTextProfile("O", "DejaVu Sans", TsGePoint3d(0, 0, 0), TsGePoint3d(30, 0, 0), 10, &text),
                  Fw::eOk);
        auto p = profile();
        DbRef<TsFwConstraintGroup> g(p->refConstraintGroup().id(), TsDb::kForRead);
        ASSERT_TRUE(g.isOpen());
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        g->getGeometryNodes(nodes);
        for (int i = 0; i < nodes.length() && i < 8; ++i) {
            DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
            DbRef<TsFwVirtualGeometry> vg(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
            DbRef<TsDbCurve> curve;
            geometry.push_back(vg.isOpen() && vg->getContainedTsDbCurve(curve) ? curve.id() : TsDbObjectId());
        }
        TsFwGeomConstraintTsMeDbRefArray constraints;
        g->getConstraintNodes(constraints);
        for (int i = 0; i < constraints.length(); ++i) {
            DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
            DbRef<TsDbEntity> dim;
            if (!c.isOpen() || !c->getContainedTsDbEntity(dim) || dim.isNull())
                continue;
            (TsFwTsrnAngleConstr::cast(c.get()) != nullptr ? angleDim : heightDim) = dim.id();
        }
        ASSERT_EQ(geometry.size(), 8u);
        ASSERT_FALSE(angleDim.isNull());
        ASSERT_FALSE(heightDim.isNull());
    }
    DbRef<KlvxTextProfile> profile() const { return DbRef<KlvxTextProfile>(text, TsDb::kForWrite); }
    TsDbObjectId display() const { return profile()->displayId(); }
    static bool visible(const TsDbObjectId& id)
    {
        DbRef<TsDbEntity> e(id, TsDb::kForRead);
        return e.isOpen() && e->visibility() == TsDb::kVisible;
    }
};

// The display shows the text while no feature uses the profile; the diagonals and
// the angle dimension never show, whatever shows the sketch again.
TEST_F(TextBox, TheDisplayFollowsTheFeatureStates)
{
    make(true);
    const TsDbObjectId first = display();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(visible(first));
    profile()->consume();
    EXPECT_FALSE(visible(first));
    {
        auto p = profile();
        TsFwFeatureId id;
        EXPECT_EQ(p->edit(id), Fw::eOk);   // consumed: the consuming feature is edited
    }
    profile()->unconsume();
    EXPECT_TRUE(visible(first));
    for (std::size_t i : {6u, 7u})
        EXPECT_FALSE(visible(geometry[i])) << i;
    EXPECT_FALSE(visible(angleDim));
    EXPECT_TRUE(visible(heightDim));
    {
        auto p = profile();
        TsFwFeatureId id;
        EXPECT_EQ(p->edit(id), Fw::eGenericError);   // no user-interface module here
        TsFwPartInstance instance;
        EXPECT_EQ(p->edit(instance, nullptr, TsGePoint3d(), TsGeMatrix3d()), Fw::eNoInput);
    }

    // Shown again in a space: a new display there, the old one erased.
    profile()->unblank();
    EXPECT_FALSE(visible(geometry[6]));
    EXPECT_FALSE(visible(angleDim));
    EXPECT_EQ(profile()->makeActive(TsGeMatrix3d(), db()->modelSpaceId(), 1, 0), 0);
    const TsDbObjectId second = display();
    EXPECT_NE(second, first);
    EXPECT_TRUE(first.isErased());
    EXPECT_TRUE(visible(second));
    // Erasing the profile takes its display along.
    EXPECT_EQ(profile()->erase(), Tsrn::eOk);
    EXPECT_TRUE(second.isErased());
}

// What the profile answers its reactor for an erased entity: its own display, a
// box line and a protected dimension are refused; other entities are not its business.
TEST_F(TextBox, ErasuresOfItsItemsOnTheirOwnAreRefused)
{
    make(true);
    ASSERT_TRUE(command({"LINE", "50,50", "60,50", ""}));
    const TsDbObjectId stranger = lastEntity();
    struct Case {
        const char* what;
        TsDbObjectId entity;
        Fw::Status answer;
    } cases[] = {
        {"display", display(), Fw::eCancelled},
        {"box line", geometry[3], Fw::eCancelled},
        {"diagonal", geometry[7], Fw::eCancelled},
        {"height dimension", heightDim, Fw::eCancelled},
        {"another line", stranger, Fw::eOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbRef<TsDbEntity> e(c.entity, TsDb::kForRead);
        ASSERT_TRUE(e.isOpen());
        EXPECT_EQ(profile()->objectErased(e.get(), true), c.answer);
    }
    // The part of a box line is the text's; a line of no sketch has none.
    TsImInternalApi* raw = nullptr;
    ASSERT_EQ(TsFwService::service()->internalApi(raw), 0);
    auto* api = dynamic_cast<TsFwInternalApi*>(raw);
    ASSERT_NE(api, nullptr);
    TsDbObjectId part;
    EXPECT_EQ(api->partOfObject(geometry[2], part), 0);
    EXPECT_EQ(part, profile()->partId());
    EXPECT_EQ(api->partOfObject(stranger, part), 1000);
    EXPECT_TRUE(part.isNull());
    // Four box lines together erase the text; fewer, or a consumed text, as said.
    const TsDbObjectId shown = display();
    auto p = profile();
    EXPECT_TRUE(p->isErasingSketch({geometry[2], geometry[3], geometry[4], geometry[5]}));
    EXPECT_FALSE(p->isErasingSketch({geometry[2], geometry[3], shown}));
}

// A box line moved by the user redraws the display when the command ends; a fillet
// of a box line is refused.
TEST_F(TextBox, HostEditsOfTheBoxRedrawOrAreRefused)
{
    make(true);
    ModifiedCounter counter;
    {
        DbRef<TsDbEntity> d(display(), TsDb::kForRead);
        d->addReactor(&counter);
    }
    ASSERT_TRUE(command({"MOVE", handle(geometry[2]), "", "0,0", "0,1"}));
    EXPECT_GE(counter.count, 1);
    {
        DbRef<TsDbEntity> d(display(), TsDb::kForRead);
        d->removeReactor(&counter);
    }

    Fw::Status answer = Fw::eOk;
    gInCommand = [&] {
        DbRef<TsDbEntity> line(geometry[3], TsDb::kForRead);
        answer = profile()->objectModified(line.get());
    };
    for (const char* cmd : {"FILLET", "TRIM", "MOVE2"}) {
        SCOPED_TRACE(cmd);
        ASSERT_TRUE(command({cmd}));
        EXPECT_EQ(answer, std::string(cmd) == "MOVE2" ? Fw::eOk : Fw::eCancelled);
    }
}

// A new part's text box holds its first corner; one in a part with a body moves freely.
TEST_F(TextBox, TheFirstCornerIsFixedOnlyInAPartWithoutBody)
{
    for (bool withBody : {false, true}) {
        SCOPED_TRACE(withBody);
        make(withBody);
        DbRef<TsFwConstraintGroup> g(profile()->refConstraintGroup().id(), TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray constraints;
        g->getConstraintNodes(constraints);
        int fixed = 0;
        for (int i = 0; i < constraints.length(); ++i)
            fixed += TsFwFixedConstraint::cast(tsmePeekObject(constraints[i].id())) != nullptr ? 1 : 0;
        EXPECT_EQ(fixed, withBody ? 0 : 1);
        g.release();
        geometry.clear();
    }
}

} // namespace
