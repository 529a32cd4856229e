// The group of copied features: its members reached through composite-feature
// edges, purging, its record across filers and drawing versions, replication
// onto the copies of its members and parameters, and its edit.
#include "PartTestSupport.h"

#include "app/TrxApi.h"
#include "feature/TsFwFeatureId.h"
#include "part/TsFwPartInstance.h"
#include "depmgr/DepResolverDb.h"
#include "feature/TsFwCompositeFeat.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeStatus.h>
#include <vmekcom/FwCustomFilters.h>

#include <gtest/gtest.h>

namespace {

// A part with three block features and one parameter node, all gathered in a group feature. The
// tests keep only ids and open or peek at the objects through them when needed.
struct Group : PartFixture {
    TsDbObjectId group;
    std::vector<TsDbObjectId> members;
    TsDbObjectId param;

    Group()
    {
        // The static initialiser runs once per process, however many fixtures are built. The comma
        // operator calls desc() first, then builds the class hierarchy, and yields true.
        static const bool registered = (TsFwCompositeFeat::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        for (const char* name : {"Block1", "Block2", "Block3"})
            members.push_back(addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), false, 0, 0, 2), name));
        param = addNode();
        auto* g = new TsFwCompositeFeat(DbRef__TsFwPart(part));
        // The object has to be in the database before its id is taken and before members are
        // connected to it. It stays open through the raw pointer until close() below.
        EXPECT_EQ(g->addToDatabase(1), g);
        group = g->objectId();
        g->makeName();
        for (const TsDbObjectId& m : members)
            EXPECT_EQ(g->addFeature(DbRef__TsFwFeature(m)), Fw::eOk);
        DbRefTsMeValArray<TsFwParam> params;
        params.append(param);
        g->setDrivingParameters(params);
        g->setFeatureType("Copy");
        g->setOwnerInfo("Owner 7");
        // Nothing may go through g after this; the tests reach the group by its id.
        g->close();
    }
    TsFwCompositeFeat* peekGroup() const { return peek<TsFwCompositeFeat>(group); }
};

// A stand-in for the front end's feature edit: counts its calls and answers `answer`.
struct CountingApi : Klvx::Fw::TrxApi {
    int calls = 0;
    int answer = 0;
    int editFeature(const TsDbObjectId&, TsFwFeatureId&, int) override
    {
        ++calls;
        return answer;
    }
};

} // namespace

// Checks the link from both sides: the group lists its members in the order they were added, and
// each member finds its group. It then empties the group to see when it may be purged.
TEST(CompositeFeat, MembersFollowTheGroupThroughItsEdgesAndAnEmptyGroupMayBePurged)
{
    Group f;
    const TsFwCompositeFeat* g = f.peekGroup();
    ASSERT_EQ(g->getFeatures().length(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g->getFeatures()[i].id(), f.members[std::size_t(i)]);
        DbRef__TsFwFeature composite;
        EXPECT_TRUE(f.peek(f.members[std::size_t(i)])->isInComposite(composite));
        EXPECT_EQ(composite.id(), f.group);
        // A member is shown only through its group.
        EXPECT_FALSE(f.peek(f.members[std::size_t(i)])->isBrowserDisplayable());
    }
    EXPECT_EQ(g->customFilter(), static_cast<unsigned long>(FW_COMPOSITE_FEAT));
    EXPECT_STREQ(g->uiName(), "Feature group");
    EXPECT_EQ(g->isPurgable(), 0) << "members left";
    // The group itself, or something that is no node, does not join.
    f.withNode(f.group, [&](TsFwDepNode* n) {
        auto* group = static_cast<TsFwCompositeFeat*>(n);
        // Both refused calls must leave the list as it was, so the count is still three
        // afterwards.
        EXPECT_EQ(group->addFeature(DbRef__TsFwFeature(f.group)), Fw::eGenericError);
        EXPECT_EQ(group->addFeature(DbRef__TsFwFeature()), Fw::eGenericError);
        EXPECT_EQ(group->getFeatures().length(), 3);
    });

    // The links are cut from the members' side, with the group passed as the node to let go. The
    // group's own object is not opened for this, yet it must see that it has no members left.
    for (const TsDbObjectId& m : f.members)
        f.withNode(m, [&](TsFwDepNode* n) { n->disconnectNode(DbRef<TsMeDGrNode>(f.group)); });
    EXPECT_EQ(f.peekGroup()->isPurgable(), 1) << "no member left";
    // The flag alone has to block the purge, since the group is already empty here.
    f.withNode(f.group, [](TsFwDepNode* n) { n->setFlagBitOn(TsFwCompositeFeat::kKeepFlag); });
    EXPECT_EQ(f.peekGroup()->isPurgable(), 0) << "kept by flag 512";
}

// First writes and reads back a whole group with each filer kind, then feeds the reader records
// put together by hand to pin down the layout of the colour field.
TEST(CompositeFeat, TheRecordTravelsThroughFileAndUndoFilersAndOlderColoursAreBytes)
{
    Group f;
    // A colour other than -1, the value that stands for no colour, so that the comparison below
    // shows it was really filed.
    f.withNode(f.group, [](TsFwDepNode* n) { static_cast<TsFwCompositeFeat*>(n)->setFeatureColor(5); });
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, f.db);
        ASSERT_EQ(f.peekGroup()->dwgOutFields(&out), Tsrn::eOk);
        TsFwCompositeFeat back;
        // The same filer is written and then read, so it has to go back to the start first.
        out.seek(0);
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        ASSERT_EQ(back.getFeatures().length(), 3);
        EXPECT_EQ(back.getFeatures()[2].id(), f.members[2]);
        DbRefTsMeValArray<TsFwParam> params;
        back.getDrivingParameters(params);
        ASSERT_EQ(params.length(), 1);
        EXPECT_EQ(params[0].id(), f.param);
        EXPECT_STREQ(back.getFeatureType(), "Copy");
        EXPECT_STREQ(back.getOwnerInfo(), "Owner 7");
        EXPECT_EQ(back.getFeatureColor(), 5);
        EXPECT_STREQ(back.name(), f.peekGroup()->name());
    }

    // Drawings before 5.0.0.10 file the colour as a signed byte: 255 is no colour.
    struct Case {
        const char* name;
        TsDb::FilerType kind;
        TsFwVersion version;
        bool byte;
        // 300 does not fit in a byte, so the two word rows can only pass if 16 bits are read. The
        // undo row has an old version number and still expects a word: the version matters only
        // for the file filer.
        int stored, expected;
    } const cases[] = {
        {"byte 255", TsDb::kFileFiler, TsFwVersion(5, 0, 0, 9), true, 255, -1},
        {"byte", TsDb::kFileFiler, TsFwVersion(5, 0, 0, 9), true, 12, 12},
        {"word", TsDb::kFileFiler, TsFwVersion(5, 0, 0, 10), false, 300, 300},
        {"undo is a word", TsDb::kUndoFiler, TsFwVersion(5, 0, 0, 9), false, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbDwgFiler out(c.kind, f.db);
        // The qualified call files only the base feature's fields. The group's own fields follow
        // by hand in the order the reader takes them: member count and ids, parameter count, type,
        // owner, colour.
        ASSERT_EQ(f.peekGroup()->TsFwFeature::dwgOutFields(&out), Tsrn::eOk);
        out.writeInt32(1);
        out.writeSoftPointerId(f.members[0]);
        out.writeInt32(0);
        out.writeString("T");
        out.writeString("O");
        // As a signed byte 255 becomes -1, which is the expected colour of the first row, while 12
        // stays 12.
        if (c.byte)
            out.writeInt8(static_cast<std::int8_t>(c.stored));
        else
            out.writeInt16(static_cast<std::int16_t>(c.stored));
        // A marker to catch a wrong field width. If the reader took a word where a byte was filed,
        // it would swallow the first byte of this number and the read below would give another
        // value.
        out.writeInt32(0x5a5a); // what follows the record
        TsDbDwgFiler in(c.kind, f.db);
        in.setBuffer(out.buffer());
        TsFwCompositeFeat back;
        ASSERT_EQ(back.dwgInFields(&in, c.version), Tsrn::eOk);
        EXPECT_EQ(back.getFeatureColor(), c.expected);
        EXPECT_EQ(back.getFeatures().length(), 1);
        std::int32_t next = 0;
        in.readInt32(&next);
        EXPECT_EQ(next, 0x5a5a) << "the record is read to its end and no further";
    }

    // A count no record can hold is refused.
    TsDbDwgFiler out(TsDb::kFileFiler, f.db);
    ASSERT_EQ(f.peekGroup()->TsFwFeature::dwgOutFields(&out), Tsrn::eOk);
    // The count comes straight after the base fields and nothing follows it, so the reader must
    // report an error instead of handing back a group.
    out.writeInt32(-4);
    TsDbDwgFiler in(TsDb::kFileFiler, f.db);
    in.setBuffer(out.buffer());
    TsFwCompositeFeat damaged;
    EXPECT_NE(damaged.dwgInFields(&in), Tsrn::eOk);
}

// Copying a group does not copy its members: the resolver says which node stands for which, and
// the new group is connected to those.
TEST(CompositeFeat, AReplicaListsTheReplicasOfItsMembersAndParametersInOrder)
{
    Group f;
    f.withNode(f.group, [](TsFwDepNode* n) { static_cast<TsFwCompositeFeat*>(n)->setFeatureColor(4); });
    std::vector<TsDbObjectId> copies;
    DepResolverDb into{DbRef<TsMeDGraph>(f.mgr)};
    into.SetPartRef(DbRef__TsFwPart(f.part));
    for (const TsDbObjectId& m : f.members) {
        // Plain nodes are enough as copies, because only their ids are compared.
        copies.push_back(f.addNode());
        into.addPair(m, copies.back());
    }
    DbRef<TsMeDGrNode> out;
    // Without a replica of the parameter the copy fails.
    EXPECT_NE(f.peekGroup()->replicateNode(&into, f.db, out), TsMe::eOk);
    const TsDbObjectId paramCopy = f.addNode();
    into.addPair(f.param, paramCopy);
    // Emptied so that the node checked below can only come from the second call.
    out = DbRef<TsMeDGrNode>();
    ASSERT_EQ(f.peekGroup()->replicateNode(&into, f.db, out), TsMe::eOk);
    const auto* copy = f.peek<TsFwCompositeFeat>(out.id());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(out.id(), f.group);
    ASSERT_EQ(copy->getFeatures().length(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy->getFeatures()[i].id(), copies[std::size_t(i)]);
    DbRefTsMeValArray<TsFwParam> params;
    copy->getDrivingParameters(params);
    ASSERT_EQ(params.length(), 1);
    EXPECT_EQ(params[0].id(), paramCopy);
    EXPECT_STREQ(copy->getFeatureType(), "Copy");
    EXPECT_STREQ(copy->getOwnerInfo(), "Owner 7");
    EXPECT_EQ(copy->getFeatureColor(), 4);
}

// Walks through the ways an edit can go: with nobody to take it, taken by the registered function,
// declined by that function, and with no function registered.
TEST(CompositeFeat, AnEditGoesToTheRegisteredFunctionBeforeTheFrontEnd)
{
    Group f;
    // The front end is one pointer shared by the whole process. It is saved here and put back at
    // the end, because the object set below is a local of this test.
    Klvx::Fw::TrxApi* before = Klvx::Fw::TrxApi::get();
    TsFwFeatureId id;
    Klvx::Fw::TrxApi::set(nullptr);
    f.withNode(f.group, [&](TsFwDepNode* n) { EXPECT_EQ(static_cast<TsFwFeature*>(n)->edit(id), Fw::eGenericError); });

    CountingApi api;
    Klvx::Fw::TrxApi::set(&api);
    int seen = 0;
    // The function is registered for this database and captures locals by reference, so it must be
    // replaced before they go out of scope.
    TsFwCompositeFeat::setCompFeatEditFcn(f.db, [&](TsFwCompositeFeat* g) {
        ++seen;
        EXPECT_EQ(g->objectId(), f.group);
        return true;
    });
    f.withNode(f.group, [&](TsFwDepNode* n) { EXPECT_EQ(static_cast<TsFwFeature*>(n)->edit(id), Fw::eOk); });
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(api.calls, 0) << "the function edited it";
    EXPECT_FALSE(f.peekGroup()->featureEdited());

    // A function that does not edit it hands it to the front end; its 0 marks the group edited.
    TsFwCompositeFeat::setCompFeatEditFcn(f.db, [](TsFwCompositeFeat*) { return false; });
    // This answer comes back from edit() as eCancelled and leaves the group unmarked.
    api.answer = 5014;
    f.withNode(f.group, [&](TsFwDepNode* n) { EXPECT_EQ(static_cast<TsFwFeature*>(n)->edit(id), Fw::eCancelled); });
    EXPECT_FALSE(f.peekGroup()->featureEdited());
    // With a null function the next edit goes directly to the front end.
    TsFwCompositeFeat::setCompFeatEditFcn(f.db, nullptr);
    api.answer = 0;
    f.withNode(f.group, [&](TsFwDepNode* n) { EXPECT_EQ(static_cast<TsFwFeature*>(n)->edit(id), Fw::eOk); });
    // One call from the cancelled edit and one from the last; the edit taken by the function added
    // none.
    EXPECT_EQ(api.calls, 2);
    EXPECT_TRUE(f.peekGroup()->featureEdited());
    TsFwPartInstance instance;
    f.withNode(f.group, [&](TsFwDepNode* n) {
        // The overload that takes a part instance is refused even though a front end is set.
        EXPECT_EQ(static_cast<TsFwFeature*>(n)->edit(instance, nullptr, TsGePoint3d(), TsGeMatrix3d()),
                  Fw::eNotImplemented);
    });
    Klvx::Fw::TrxApi::set(before);
}
