// Views of model objects and the client dimensions they retrieve: the
// object's class is asked through its drawing-application protocol with the
// view's horizontal and direction, each id builds its definition, and the
// view keeps the host dimensions it shows.
#include <kd/TsKdClientDims.h>
#include <kd/TsKdDrawAppXProtocol.h>
#include <kd/TsKdDwgView.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A model object whose class offers dimensions.
class ViewedThing : public TsDbObject {
    TSRX_DECLARE_MEMBERS(ViewedThing);
};
// One whose class offers none.
class PlainThing : public TsDbObject {
    TSRX_DECLARE_MEMBERS(PlainThing);
};

// Holds what the protocol and its ids were last called with. ThingProtocol and ThingDimId write it
// through the global gCalls, since the view code and not the test makes those calls, and SetUp
// clears it so that nothing recorded in one test reaches the next.
struct Calls {
    TsGeVector3d first, second;
    std::vector<TsDbObjectId> recorded;
};
Calls gCalls;

// Builds a definition naming its own source as the dimension, unless it is the
// second id, which builds nothing.
class ThingDimId : public TsKdClientDimId {
public:
    using TsKdClientDimId::TsKdClientDimId;
    // A null source is the sign to build nothing, and the null result then has to be skipped by
    // the retrieval. Otherwise a new definition is returned with the source as its dimension,
    // which is how the tests recognise the viewed object in the result.
    TsKdClientDimDef* buildDimDefinition(TsDbDatabase*) override
    {
        if (source() == TsDbObjectId())
            return nullptr;
        return new TsKdClientDimDef(source(), 3, 2, {}, 0, 0);
    }
    // Appends instead of overwriting, so a call for the id that built nothing would show up as a
    // second entry in the list the tests compare.
    int addParameterData(const TsDbObjectId& d) override
    {
        gCalls.recorded.push_back(d);
        return 0;
    }
};

class ThingProtocol : public TsKdDrawAppXProtocol {
public:
    bool supportsClientDimensions() const override { return true; }
    // Notes the two vectors it was asked with, then offers two ids for the same object. They
    // differ in their last argument: the first has the object as its source and builds, the second
    // has a null source and does not. Two offers therefore give one definition.
    Tsrn::ErrorStatus getClientDimensions(const TsDbObjectId& object, const TsGeVector3d& first,
                                          const TsGeVector3d& second, TsKdClientDimIdPtrArray& ids) const override
    {
        gCalls.first = first;
        gCalls.second = second;
        ids.push_back(std::make_unique<ThingDimId>(object, TsDbObjectId(), object));
        ids.push_back(std::make_unique<ThingDimId>(object, TsDbObjectId(), TsDbObjectId()));
        return Tsrn::eOk;
    }
};

struct ClientDimsFixture : ::testing::Test {
    TsDbDatabase db;
    TsDbObjectId thing, plain;
    // Registered with the class by address, so it has to live as long as the registration.
    // TearDown removes the entry before the fixture and this member are destroyed.
    ThingProtocol protocol;
    void SetUp() override
    {
        gCalls = Calls();
        // The protocol is attached to the class of ViewedThing and not to that of PlainThing. That
        // difference is what the refusal in the last test depends on.
        ViewedThing::desc()->addX(TsKdDrawAppXProtocol::desc(), &protocol);
        auto* t = new ViewedThing;
        ASSERT_EQ(db.addTsDbObject(thing, t), Tsrn::eOk);
        t->close();
        auto* p = new PlainThing;
        ASSERT_EQ(db.addTsDbObject(plain, p), Tsrn::eOk);
        p->close();
    }
    void TearDown() override { ViewedThing::desc()->delX(TsKdDrawAppXProtocol::desc()); }
};
} // namespace

TSRX_NO_CONS_DEFINE_MEMBERS(ViewedThing, TsDbObject);
TSRX_NO_CONS_DEFINE_MEMBERS(PlainThing, TsDbObject);

TEST_F(ClientDimsFixture, AFrontViewAsksWithItsHorizontalAndDirectionAndKeepsWhatWasBuilt)
{
    TsDbObjectId view;
    // The direction is given with length 2, while the protocol is expected to receive (0,1,0), so
    // it is normalised somewhere between this call and the query.
    ASSERT_EQ(tskdCreateView(&db, thing, TsGeVector3d(0, 2, 0), view), TsMe::eOk);
    std::vector<std::unique_ptr<TsKdClientDimDef>> defs;
    ASSERT_EQ(tskdRetrieveClientDimensions(view, defs), TsMe::eOk);
    EXPECT_TRUE(gCalls.second.isEqualTo(TsGeVector3d(0, 1, 0))) << "the direction as a unit vector";
    EXPECT_TRUE(gCalls.first.isEqualTo(TsGeVector3d(1, 0, 0))) << "paper x of a front view is model x";
    ASSERT_EQ(defs.size(), 1u) << "the id that builds nothing is left out";
    EXPECT_EQ(defs[0]->dimension(), thing);
    EXPECT_EQ(gCalls.recorded, std::vector<TsDbObjectId>{thing}) << "only the built one is recorded";
    TsKdDwgView* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(v->viewedObject(), thing);
    // The view itself keeps the ids of the dimensions, apart from the definitions handed back in
    // defs.
    EXPECT_EQ(v->clientDimensions(), std::vector<TsDbObjectId>{thing});
    // The top view maps model x and y to paper x and y.
    const TsGePoint3d p = v->modelToPaper(TsGePoint3d(1, 0, 2));
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    // The model point (1,0,2) lands on paper at (1,2): x stays x, the depth y drops out and z
    // becomes the paper's y.
    EXPECT_NEAR(p.y, 2.0, 1e-12) << "model z is up on a front view";
    // The viewed object and the dimensions go through a file.
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(v->dwgOutFields(&out), Tsrn::eOk);
    v->close();
    TsDbDwgFiler in(TsDb::kFileFiler);
    // The second filer reads the bytes the first one wrote. The copy is never added to the
    // database, so what it knows of the object and its dimensions comes from the record alone.
    in.setBuffer(out.buffer());
    TsKdDwgView copy;
    ASSERT_EQ(copy.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(copy.viewedObject(), thing);
    EXPECT_EQ(copy.clientDimensions(), std::vector<TsDbObjectId>{thing});
}

TEST_F(ClientDimsFixture, ARetrievalReplacesTheDimensionsShownBefore)
{
    TsDbObjectId view;
    ASSERT_EQ(tskdCreateView(&db, thing, TsGeVector3d(0, 0, -1), view), TsMe::eOk);
    std::vector<std::unique_ptr<TsKdClientDimDef>> defs;
    ASSERT_EQ(tskdRetrieveClientDimensions(view, defs), TsMe::eOk);
    EXPECT_TRUE(gCalls.first.isEqualTo(TsGeVector3d(1, 0, 0))) << "paper x of a top view is model x";
    // An offer that builds nothing leaves the view with nothing shown.
    class NoneProtocol : public ThingProtocol {
    public:
        Tsrn::ErrorStatus getClientDimensions(const TsDbObjectId&, const TsGeVector3d&, const TsGeVector3d&,
                                              TsKdClientDimIdPtrArray&) const override
        {
            return Tsrn::eOk;
        }
    } none;
    // Takes the place of the fixture's protocol for the same class. The view still shows the
    // dimension of the first retrieval at this point, which the empty offer has to clear.
    ViewedThing::desc()->addX(TsKdDrawAppXProtocol::desc(), &none);
    std::vector<std::unique_ptr<TsKdClientDimDef>> again;
    // An empty offer is a success, not an error. The check does not end the test when it fails, so
    // the next line still puts the fixture's protocol back before the local one goes out of scope
    // and leaves the class with a dangling address.
    EXPECT_EQ(tskdRetrieveClientDimensions(view, again), TsMe::eOk);
    ViewedThing::desc()->addX(TsKdDrawAppXProtocol::desc(), &protocol);
    EXPECT_TRUE(again.empty());
    TsKdDwgView* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
    EXPECT_TRUE(v->clientDimensions().empty());
    v->close();
}

TEST_F(ClientDimsFixture, BadViewsAndObjectsWithoutTheProtocolAreRefused)
{
    TsDbObjectId view;
    const double nan = std::nan("");
    // A direction without length cannot be made a unit vector, and neither can one holding NaN or
    // infinity. The product 1e308 * 10 exceeds the range of a double and becomes infinity.
    for (const TsGeVector3d& bad : {TsGeVector3d(0, 0, 0), TsGeVector3d(nan, 0, 1), TsGeVector3d(0, 1e308 * 10, 0)})
        EXPECT_EQ(tskdCreateView(&db, thing, bad, view), TsMe::eFail);
    // A null object id and a null database give different errors: the first is eWrongObject, the
    // second eFail.
    EXPECT_EQ(tskdCreateView(&db, TsDbObjectId(), TsGeVector3d(0, 0, 1), view), TsMe::eWrongObject);
    EXPECT_EQ(tskdCreateView(nullptr, thing, TsGeVector3d(0, 0, 1), view), TsMe::eFail);
    std::vector<std::unique_ptr<TsKdClientDimDef>> defs;
    EXPECT_EQ(tskdRetrieveClientDimensions(TsDbObjectId(), defs), TsMe::eWrongObject);
    // A view of an object without the protocol can be created. The refusal comes later, when
    // dimensions are asked for, and leaves the list empty.
    ASSERT_EQ(tskdCreateView(&db, plain, TsGeVector3d(0, 0, 1), view), TsMe::eOk);
    EXPECT_EQ(tskdRetrieveClientDimensions(view, defs), TsMe::eNotSupported);
    EXPECT_TRUE(defs.empty());
}
