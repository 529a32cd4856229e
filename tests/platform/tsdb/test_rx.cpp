/*
 * Exercises the runtime class registry: registering descriptors, finding them by name, linking
 * them to parents, removing them and registering them again. Four small local classes give a
 * two-level chain and two separate branches on which casts, derivation and protocol extensions are
 * tried. The registry belongs to the whole process, so a test that adds to it here takes its
 * entries out again before it ends. The one test meant to stop the process does its registering in
 * a child process.
 */
#include <gtest/gtest.h>
#include <string>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsRxDictionary.h>
#include "TestClasses.h"

namespace {

// Filled by recordAbort, since a plain function has nowhere else to leave the text for the test;
// cleared before each use.
std::string g_abortText;
void recordAbort(const char* text) { g_abortText = text; }

class Base : public TsRxObject {
    TSRX_DECLARE_MEMBERS(Base);
};
class Derived : public Base {
    TSRX_DECLARE_MEMBERS(Derived);
};
class Unrelated : public TsRxObject {
    TSRX_DECLARE_MEMBERS(Unrelated);
};
class Extension : public TsRxObject {
    TSRX_DECLARE_MEMBERS(Extension);
};

} // namespace

TSRX_CONS_DEFINE_MEMBERS(Base, TsRxObject);
TSRX_CONS_DEFINE_MEMBERS(Derived, Base);
TSRX_CONS_DEFINE_MEMBERS(Unrelated, TsRxObject);
TSRX_CONS_DEFINE_MEMBERS(Extension, TsRxObject);

TEST(RunTimeClasses, RegistryHoldsClassAndServiceDictionaries)
{
    TsRxDictionary* reg = tsrxSysRegistry();
    ASSERT_NE(reg, nullptr);
    EXPECT_NE(reg->at(TSRX_CLASS_DICTIONARY), nullptr);
    EXPECT_NE(reg->at(TSRX_SERVICE_DICTIONARY), nullptr);
    EXPECT_EQ(tsrxClassByName("TsDbObject"), TsDbObject::desc());
    EXPECT_EQ(tsrxClassByName("TsDbDictionary")->myParent(), TsDbObject::desc());
    EXPECT_STREQ(TsDbDictionary::desc()->dxfName(), "DICTIONARY");

    auto* service = new TsRxService;
    // atPut answers the entry it replaced, so null shows the name was free. remove hands the
    // pointer back without deleting it, which leaves the delete to the test.
    EXPECT_EQ(tsrxServiceDictionary()->atPut("TestService", service), nullptr);
    EXPECT_EQ(tsrxServiceDictionary()->at("TestService"), service);
    EXPECT_EQ(tsrxServiceDictionary()->remove("TestService"), service);
    delete service;
}

TEST(RunTimeClasses, DescIsACastAndDerivation)
{
    Derived d;
    Unrelated u;
    EXPECT_EQ(d.isA(), Derived::desc());
    EXPECT_TRUE(d.isKindOf(Base::desc()));
    EXPECT_TRUE(Derived::desc()->isDerivedFrom(TsRxObject::desc()));
    EXPECT_FALSE(Base::desc()->isDerivedFrom(Derived::desc()));
    // A cast succeeds for a class on the object's own parent chain; a class off the chain and a
    // null object both answer null.
    EXPECT_EQ(Base::cast(&d), &d);
    EXPECT_EQ(Base::cast(&u), nullptr);
    EXPECT_EQ(Base::cast(nullptr), nullptr);

    TsRxObject* made = Derived::desc()->create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->isA(), Derived::desc());
    delete made;
}

TEST(RunTimeClasses, LongAndShortFormsStoreTheirValues)
{
    TsRxClass* longForm = newTsRxClass("TestLongForm", "TsDbObject", 25, 0, 0, nullptr, "TESTLONG", "FormwellServices");
    ASSERT_NE(longForm, nullptr);
    EXPECT_EQ(longForm->dwgVersion(), 25);
    EXPECT_EQ(longForm->maintenanceVersion(), 0);
    EXPECT_STREQ(longForm->dxfName(), "TESTLONG");
    EXPECT_STREQ(longForm->appName(), "FormwellServices");
    EXPECT_EQ(longForm->myParent(), TsDbObject::desc());

    // The third argument is the proxy flags here, while the long form has the drawing version in
    // that place. A class registered this way has nothing to build objects with, so create answers
    // null. TsDbObject is reached over two links, through TestLongForm.
    TsRxClass* shortForm = newTsRxClass("TestShortForm", "TestLongForm", 1);
    EXPECT_EQ(shortForm->proxyFlags(), 1);
    EXPECT_EQ(shortForm->create(), nullptr);
    EXPECT_TRUE(shortForm->isDerivedFrom(TsDbObject::desc()));

    // The same registration again answers the same descriptor.
    EXPECT_EQ(newTsRxClass("TestShortForm", "TestLongForm", 1), shortForm);
    deleteTsRxClass(shortForm);
    deleteTsRxClass(longForm);
    EXPECT_EQ(tsrxClassByName("TestLongForm"), nullptr);
}

TEST(RunTimeClasses, DifferentDescriptorUnderTheSameNameIsAClassMismatch)
{
    TsRxAbortHandler previous = tsrxSetAbortHandler(&recordAbort);
    g_abortText.clear();
    TsRxClass* first = newTsRxClass("TestClash", "TsRxObject", 0);
    // Same name, different parent. The installed handler returns, so the process goes on and only
    // the first descriptor is there to delete.
    newTsRxClass("TestClash", "TsDbObject", 0);
    EXPECT_EQ(g_abortText, "Class mismatch");
    tsrxSetAbortHandler(previous);
    deleteTsRxClass(first);
}

TEST(RunTimeClasses, ChildOfARegisteredLaterParentIsLinkedByTheHierarchyBuild)
{
    // An unknown parent name is no error; the parent stays null until the hierarchy is built.
    TsRxClass* child = newTsRxClass("TestLateChild", "TestLateParent", 0);
    EXPECT_EQ(child->myParent(), nullptr);
    TsRxClass* parent = newTsRxClass("TestLateParent", "TsRxObject", 0);
    tsrxBuildClassHierarchy();
    EXPECT_EQ(child->myParent(), parent);
    // After removal and a new registration, children find the new descriptor.
    deleteTsRxClass(parent);
    EXPECT_FALSE(child->isDerivedFrom(parent));
    TsRxClass* again = newTsRxClass("TestLateParent", "TsRxObject", 0);
    EXPECT_NE(again, parent);
    // The new parent must be found without a second call to tsrxBuildClassHierarchy.
    EXPECT_TRUE(child->isDerivedFrom(again));
    deleteTsRxClass(child);
    deleteTsRxClass(again);
}

TEST(RunTimeClasses, RemovedClassIsRegisteredAgainByItsInitialiser)
{
    // TestRecord is shared with other tests, so it has to be registered again before this one
    // ends.
    TsRxClass* before = TestRecord::desc();
    deleteTsRxClass(before);
    EXPECT_EQ(tsrxClassByName("TestRecord"), nullptr);
    TestRecord::rxInit();
    EXPECT_NE(tsrxClassByName("TestRecord"), nullptr);
    EXPECT_EQ(TestRecord::desc(), tsrxClassByName("TestRecord"));
    // A second init of a registered class changes nothing.
    TsRxClass* now = TestRecord::desc();
    TestRecord::rxInit();
    EXPECT_EQ(TestRecord::desc(), now);
}

TEST(RunTimeClasses, ProtocolExtensionsAreFoundThroughParents)
{
    // The extensions live on the stack while the descriptors outlive the test, so both must be
    // taken off before it returns.
    Extension ext, other;
    EXPECT_EQ(Base::desc()->addX(Extension::desc(), &ext), nullptr);
    Derived d;
    EXPECT_EQ(d.x(Extension::desc()), &ext);
    EXPECT_EQ(d.queryX(Extension::desc()), &ext);
    // A class's own extension hides the parent's.
    Derived::desc()->addX(Extension::desc(), &other);
    EXPECT_EQ(d.x(Extension::desc()), &other);
    EXPECT_EQ(Derived::desc()->delX(Extension::desc()), &other);
    EXPECT_EQ(Base::desc()->delX(Extension::desc()), &ext);
    EXPECT_EQ(d.x(Extension::desc()), nullptr);
}

TEST(RunTimeClassesDeathTest, ClassMismatchStopsTheProcessWithoutAHandler)
{
    // This style runs the test binary afresh for the death statement, so the clashing names never
    // reach this process's registry.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            newTsRxClass("TestDeathClash", "TsRxObject", 0);
            newTsRxClass("TestDeathClash", "TsDbObject", 0);
        },
        "Class mismatch");
}
