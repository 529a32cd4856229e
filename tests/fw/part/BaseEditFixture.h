#pragma once
// Parts whose base is edited as a host solid: the model's dependency manager,
// the active part and the edit of a base feature.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateBaseEdited.h"
#include "part/TsFwBase.h"
#include "part/TsFwPartInstance.h"

class BaseEditTest : public PartFixture {
protected:
    DbRef<TsFwDepMgr> mgr() const { return DbRef<TsFwDepMgr>(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite); }
    Fw::Status update() { return mgr()->updateModel(1, 0, nullptr); }
    int modelState() const { return DbRef<TsFwDepMgr>(TsFwAppl::getDepMgr(db()).id(), TsDb::kForRead)->modelState(); }
    TsFwPartInstance active() const
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        return appl.open(TsDb::kForRead) == Tsrn::eOk ? appl->activePartInst() : TsFwPartInstance();
    }
    void activate(const DbRef__TsFwPart& part)
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(part), 0);
    }
    TsDbObjectId baseOf(const DbRef__TsFwPart& part) const
    {
        return DbRef__TsFwPart(part.id(), TsDb::kForRead)->base().id();
    }
    Fw::Status edit(const TsDbObjectId& baseId)
    {
        DbRef__TsFwBase base(baseId, TsDb::kForWrite);
        TsFwFeatureId id;
        id.leafFeature(DbRef__TsFwFeature(baseId));
        return base.isOpen() ? base->edit(id) : Fw::eGenericError;
    }
    BODY* partBody(const DbRef__TsFwPart& part) const
    {
        return DbRef__TsFwPart(part.id(), TsDb::kForRead)->getBody();
    }
    // Two parts with the first one active, and the base edit of the second
    // one's base made the model state; the state, or null when refused.
    struct TwoParts {
        DbRef__TsFwPart first, second;
        TsDbObjectId baseId;
        TsFwDepMgrStateBaseEdited* state = nullptr;
    };
    TwoParts editSecondOfTwo()
    {
        TwoParts t{boxPart("0,0,0", "10,10,10"), boxPart("20,0,0", "30,10,10")};
        EXPECT_EQ(update(), Fw::eOk);
        activate(t.first);
        t.baseId = baseOf(t.second);
        DbRef<TsFwDepMgr> m = mgr();
        TsFwFeatureId id;
        id.leafFeature(DbRef__TsFwFeature(t.baseId));
        auto* state = new TsFwDepMgrStateBaseEdited(DbRef__TsFwDepMgr(m.id()), id, DbRef__TsFwFeature(t.baseId),
                                                    TsFwPartInstance(t.second));
        if (m->changeState(state) == Fw::eOk)
            t.state = state;
        else
            delete state;
        return t;
    }
    bool visible(const DbRef__TsFwPart& part) const
    {
        return DbRef__TsFwPart(part.id(), TsDb::kForRead)->visibility() == TsDb::kVisible;
    }
};
