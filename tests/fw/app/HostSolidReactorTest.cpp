// The reactor on the host solid a part's base came from: an erase inside a
// transaction is taken back when the transaction ends, copies lose the base
// surface numbers; outside a transaction it does nothing.
#include "PartFixture.h"

#include "app/TsDb3dSolidReactor.h"
#include "depid/ATTRIB_BASE_STAG.h"

#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnCommandRunner.h>

#include <gkr/api.h>

namespace {

// Draws a box with the BOX command, hangs a TsDb3dSolidReactor on it and checks what becomes of
// the solid when it is erased or copied. The fixture keeps just the two object ids; its helpers
// open an object, read or change it and close it again, so no test holds the solid open when a
// transaction ends. The tests differ in whether a transaction surrounds the change, and the armed
// flag tells whether the reactor still has something to do at its end.
class HostSolidReactor : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        command({"BOX", "0,0,0", "1,2,3"});
        // Read straight after BOX, while the box is still the last entity of the drawing.
        mSolid = lastEntity();
        auto* reactor = new TsDb3dSolidReactor(DbRef<TsDb3dSolid>(mSolid));
        ASSERT_EQ(reactor->addToDatabase(TsMeDatabaseContext(db(), TsDbObjectId()), mReactor), Tsrn::eOk);
        reactor->close();
        DbRef<TsDb3dSolidReactor> r(mReactor, TsDb::kForRead);
        ASSERT_EQ(r->attach(mSolid), Tsrn::eOk);
    }
    void eraseSolid()
    {
        TsDbObject* s = nullptr;
        ASSERT_EQ(tsdbOpenObject(s, mSolid, TsDb::kForWrite), Tsrn::eOk);
        EXPECT_EQ(s->erase(), Tsrn::eOk);
        s->close();
    }
    bool solidErased() const
    {
        TsDbObject* s = nullptr;
        // The last argument lets an erased object be opened; a solid that cannot be opened at all
        // counts as not erased.
        if (tsdbOpenObject(s, mSolid, TsDb::kForRead, true) != Tsrn::eOk)
            return false;
        const bool erased = s->isErased();
        s->close();
        return erased;
    }
    bool armed() const
    {
        DbRef<TsDb3dSolidReactor> r(mReactor, TsDb::kForRead);
        return r.isOpen() && r->isArmed();
    }
    TsMeTransactionMgr* trx() const { return TsMeTransactionMgr::of(db()); }

    TsDbObjectId mSolid, mReactor;
};

TEST_F(HostSolidReactor, AnEraseOutsideATransactionStands)
{
    eraseSolid();
    EXPECT_TRUE(solidErased());
    EXPECT_FALSE(armed());
}

TEST_F(HostSolidReactor, AnEraseInsideATransactionIsTakenBackAtItsEnd)
{
    ASSERT_EQ(trx()->openTransaction(), 0);
    eraseSolid();
    // The erase holds until the transaction closes: erased and armed before the close, neither of
    // the two after it.
    EXPECT_TRUE(solidErased());
    EXPECT_TRUE(armed());
    ASSERT_EQ(trx()->closeTransaction(true), 0);
    EXPECT_FALSE(solidErased());
    EXPECT_FALSE(armed());
}

TEST_F(HostSolidReactor, ACopyMadeInATransactionCarriesNoBaseSurfaceNumbers)
{
    {
        TsDb3dSolid* s = nullptr;
        ASSERT_EQ(tsdbOpenObject(s, mSolid, TsDb::kForWrite), Tsrn::eOk);
        ENTITY_LIST surfaces;
        get_all_surfaces(s->body(), surfaces);
        // The box has six faces, so its surfaces get the numbers 1 to 6, before the transaction
        // opens.
        int n = 0;
        for (ENTITY* e = surfaces.first(); e; e = surfaces.next())
            new ATTRIB_BASE_STAG(e, ++n);
        s->close();
    }
    ASSERT_EQ(trx()->openTransaction(), 0);
    TsDbIdMapping map;
    ASSERT_EQ(db()->deepCloneObjects({mSolid}, db()->modelSpaceId(), map), Tsrn::eOk);
    ASSERT_EQ(trx()->closeTransaction(true), 0);
    const TsDbObjectId copy = map.lookup(mSolid);
    ASSERT_FALSE(copy.isNull());
    ASSERT_NE(copy, mSolid);
    auto numbered = [](const TsDbObjectId& id) {
        TsDb3dSolid* s = nullptr;
        EXPECT_EQ(tsdbOpenObject(s, id, TsDb::kForRead), Tsrn::eOk);
        int count = 0;
        ENTITY_LIST surfaces;
        // A failed open leaves the pointer null; the count is then 0 and the failed expectation
        // above reports it.
        if (s)
            get_all_surfaces(s->body(), surfaces);
        for (ENTITY* e = surfaces.first(); e; e = surfaces.next())
            count += find_attrib(e, get_ATTRIB_FW_TYPE(), get_ATTRIB_BASE_STAG_TYPE()) ? 1 : 0;
        if (s)
            s->close();
        return count;
    };
    EXPECT_EQ(numbered(copy), 0);
    // The six numbers still on the original show that the 0 of the copy comes from copying, not
    // from numbers that were missing from the start.
    EXPECT_EQ(numbered(mSolid), 6);
}

} // namespace
