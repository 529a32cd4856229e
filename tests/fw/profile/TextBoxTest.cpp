// The text box of a text profile in a drawing of the host: its display through the
// feature's states, its refusals of host edits and erasures, and how it is made.
#include "PartFixture.h"

#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "app/TsFwInternalApi.h"
#include "app/TsFwService.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/KlvxTextDisplay.h"
#include "feature/TsFwFeatureId.h"
#include "profile/KlvxTextProfile.h"
#include "params/TsFwParam.h"
#include "part/TsFwPartInstance.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualGeometry.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/commands/FwDimLookup.h"
#include "sketch/commands/FwTextCommand.h"

#include <tsdb/TsDbObjectReactor.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnCommandRunner.h>
#include <win/WinGdi.h>

#include <gkr/api.h>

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

    // The letter O, baseline (0,0) to (30,0), 10 high, in a part with a body or an empty
    // one; nested: an empty part in a block that model space inserts (nestedRef).
    void make(bool withBody, bool nested = false)
    {
        DbRef__TsFwPart part;
        if (nested) {
            const TsDbObjectId nest = block("NEST");
            TsFwDepNodeDbContext ctx(db(), nullptr, 1);
            part = DbRef__TsFwPart(TsFwPart::make(&ctx, static_cast<BODY*>(nullptr), nest).id());
            nestedRef = append(db()->modelSpaceId(), new TsDbBlockReference(TsGePoint3d(0, 0, 0), nest));
        } else if (withBody) {
            part = boxPart("-10,-10,-10", "40,20,0");
        } else {
            TsFwDepNodeDbContext ctx(db(), nullptr, 1);
            part = DbRef__TsFwPart(TsFwPart::make(&ctx, static_cast<BODY*>(nullptr), db()->modelSpaceId()).id());
        }
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
            ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
            if (nested)
                appl->setActivePart(TsFwPartInstance(DbRef<TsFwPart>(part.id()), {part.id(), nestedRef}), 1);
            else
                appl->setActivePart(DbRef<TsFwPart>(part.id()));
            ASSERT_EQ(appl->activePart().id(), part.id());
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
    static double length(const TsDbObjectId& line)
    {
        DbRef<TsDbLine> l(line, TsDb::kForRead);
        return l.isOpen() ? l->startPoint().distanceTo(l->endPoint()) : -1.0;
    }
    // The area of the text's sheets (-1 when it gives none).
    double textArea() const
    {
        ENTITY_LIST sheets;
        if (profile()->getLaminarBodies(sheets, false, nullptr) != Fw::eOk || sheets.count() == 0)
            return -1.0;
        double total = 0;
        for (int i = 0; i < sheets.count(); ++i) {
            double a = 0, accuracy = 0;
            api_ent_area(sheets[i], 1e-6, a, accuracy);
            total += a;
            api_del_entity(sheets[i]);
        }
        return total;
    }
    // The value of the height dimension's parameter (-1 when it has none).
    double heightValue() const
    {
        DbRef<TsFwPart> part;
        DbRef<TsFwParam> param;
        DbRef<TsFwFeature> feature;
        if (getParameterFromDimension(heightDim, part, param, feature) != Fw::eOk)
            return -1.0;
        DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
        return p.isOpen() ? std::atof(p->valueString().c_str()) : -1.0;
    }
    TsDbObjectId nestedRef;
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

// Scaling the part scales the box with its dimensions: the box's height and the text's
// area follow at once (the sketch computes itself after the scale), and an update
// keeps them.
TEST_F(TextBox, ScalingThePartScalesTheBoxAndItsText)
{
    make(true);
    const double height = length(geometry[3]), area = textArea();
    ASSERT_NEAR(height, 10.0, 1e-6);
    ASSERT_GT(area, 0.0);
    ASSERT_TRUE(command({"SCALE", handle(profile()->partId()), "", "0,0,0", "2"}));
    EXPECT_NEAR(length(geometry[3]), 2 * height, 1e-6);
    EXPECT_NEAR(textArea(), 4 * area, 1e-6 * area);
    EXPECT_EQ(profile()->getTransientFlag() & 1, 0);
    EXPECT_NEAR(heightValue(), 2 * height, 1e-6);   // the dimension took the scaled value
    ASSERT_EQ(TsRnCommandRunner::invoke("KVUPDATE", &onUpdateAll), TsRnCommandRunner::kEnded);
    EXPECT_NEAR(length(geometry[3]), 2 * height, 1e-6);
    EXPECT_NEAR(textArea(), 4 * area, 1e-6 * area);
}

// In a part inserted through a block reference, MOVE, ROTATE or SCALE with the part or
// its block reference selected moves the whole part: a box line changed by it is no
// edit of the box. A box line moved alone, or another command, is an edit.
TEST_F(TextBox, MovingTheWholePartIsNoEditOfTheBox)
{
    make(false, true);
    const TsDbObjectId part = profile()->partId();
    struct Case {
        const char* name;
        const char* command;
        std::vector<TsDbObjectId> selected;
        bool edited;
    } cases[] = {
        {"MOVE of the block reference", "MOVE", {nestedRef, geometry[2]}, false},
        {"ROTATE of the part", "ROTATE", {part}, false},
        {"SCALE of the block reference", "SCALE", {nestedRef}, false},
        {"MOVE of a box line", "MOVE", {geometry[2]}, true},
        {"STRETCH of the block reference", "STRETCH", {nestedRef}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tds_name ss = {0, 0};
        ASSERT_EQ(tsrnMakeSelection(c.selected, ss, true), TSRT_NORM);
        tsedSSFree(ss);
        bool edited = !c.edited;
        gInCommand = [&] {
            auto p = profile();
            DbRef<TsDbEntity> line(geometry[2], TsDb::kForRead);
            EXPECT_EQ(p->objectModified(line.get()), Fw::eOk);
            edited = p->boxEdited();
        };
        ASSERT_EQ(TsRnCommandRunner::invoke(c.command, &runInCommand), TsRnCommandRunner::kEnded);
        EXPECT_EQ(edited, c.edited);
        // The end of the transaction the host would have made for the change.
        auto p = profile();
        DbRef<TsFwConstraintGroup> g(p->refConstraintGroup().id(), TsDb::kForRead);
        p->transactionEnding(g.get());
        EXPECT_FALSE(p->boxEdited());
    }
}

} // namespace
