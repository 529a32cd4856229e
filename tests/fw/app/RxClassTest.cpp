// Registration forms of the module's classes, on classes of this test only.
#include "app/FwRxClass.h"

#include <tsdb/TsRxDictionary.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Each of these classes is tied to one FW_DEFINE form below. The forms stand outside the unnamed
// namespace and still reach the classes, because names of an unnamed namespace stay visible in the
// rest of the source file.
class RxTestBase : public TsRxObject {
    FW_DECLARE_DATABASE_MEMBERS(RxTestBase);
};
class RxTestChild : public RxTestBase {
    FW_DECLARE_DATABASE_MEMBERS(RxTestChild);
};
class RxTestEngineDb : public TsRxObject {
    FW_DECLARE_DATABASE_MEMBERS(RxTestEngineDb);
};
class RxTestTree : public TsRxObject {
    FW_DECLARE_MEMBERS(RxTestTree);
};
class RxTestRunTime : public TsRxObject {
    FW_DECLARE_MEMBERS(RxTestRunTime);
};
class RxTestCons : public TsRxObject {
    FW_DECLARE_MEMBERS(RxTestCons);
};
class RxTestDrawExt : public TsRxObject {
    FW_DECLARE_MEMBERS(RxTestDrawExt);
};
class RxTestNoInit : public TsRxObject {
    FW_DECLARE_MEMBERS(RxTestNoInit);
};
// An object of no registered class.
class Plain : public TsRxObject {
public:
    // A null class leaves a cast no descriptor to go by, which is the case the Cast test needs.
    TsRxClass* isA() const override { return nullptr; }
};

} // namespace

// Each form leaves its own set of values in the descriptor. FW_DEFINE_DATABASE gives drawing
// version 25 and the module's application name, the APP form takes that name as its last argument,
// and the unguarded form keeps the DXF name but has version 0.
FW_DEFINE_DATABASE(RxTestBase, TsRxObject, "RXTESTBASE")
FW_DEFINE_DATABASE(RxTestChild, RxTestBase, "RXTESTCHILD")
FW_DEFINE_DATABASE_APP(RxTestEngineDb, TsRxObject, "RXTESTENGINEDB", "TSME_MODULE_NAME")
FW_DEFINE_UNGUARDED(RxTestTree, TsRxObject, "RXTESTTREE")
FW_DEFINE_RUNTIME(RxTestRunTime, TsRxObject)
FW_DEFINE_CONSTRUCTIBLE(RxTestCons, TsRxObject)
FW_DEFINE_DRAWING_VIEW_EXTENSION(RxTestDrawExt, TsRxObject)
FW_DEFINE_RUNTIME_NO_INITIALIZER(RxTestNoInit, TsRxObject)

namespace {

std::string gAbortText;
// A null text is stored as an empty string, since assigning a null pointer to std::string is
// undefined.
void recordAbort(const char* text) { gAbortText = text ? text : ""; }

// The tests delete and replace descriptors, so registration is done anew for each test and undone
// after it.
struct RxClasses : ::testing::Test {
    void SetUp() override
    {
        initTsMeClasses(FW_APP_NAME);
        // Built after registration, because a class gives its parent by name and myParent() is
        // compared as a descriptor below.
        tsrxBuildClassHierarchy();
    }
    void TearDown() override { removeTsMeClasses(FW_APP_NAME); }
};

TEST_F(RxClasses, FormsPassTheirValues)
{
    struct Case {
        const char* name;
        const char* parent;
        const char* dxf;
        const char* app;
        int dwgVersion;
        int proxy;
        // Whether a constructor function is expected. RxTestRunTime is the one row without it, so
        // that class can be recognised at run time but not created by name.
        bool ctor;
    } cases[] = {
        {"RxTestBase", "TsRxObject", "RXTESTBASE", "FormwellServices", 25, 0, true},
        {"RxTestChild", "RxTestBase", "RXTESTCHILD", "FormwellServices", 25, 0, true},
        {"RxTestEngineDb", "TsRxObject", "RXTESTENGINEDB", "TSME_MODULE_NAME", 25, 0, true},
        {"RxTestTree", "TsRxObject", "RXTESTTREE", "FormwellServices", 0, 0, true},
        {"RxTestRunTime", "TsRxObject", "", "", 0, 0, false},
        {"RxTestCons", "TsRxObject", "", "", 0, 0, true},
        {"RxTestDrawExt", "TsRxObject", "", "", 0, 1, true},
    };
    for (const Case& c : cases) {
        TsRxClass* cls = tsrxClassByName(c.name);
        // Stops the test on a missing class, since the lines below dereference the pointer.
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_STREQ(cls->parentName(), c.parent) << c.name;
        EXPECT_STREQ(cls->dxfName(), c.dxf) << c.name;
        EXPECT_STREQ(cls->appName(), c.app) << c.name;
        EXPECT_EQ(cls->dwgVersion(), c.dwgVersion) << c.name;
        EXPECT_EQ(cls->maintenanceVersion(), 0) << c.name;
        EXPECT_EQ(cls->proxyFlags(), c.proxy) << c.name;
        EXPECT_EQ(cls->constructor() != nullptr, c.ctor) << c.name;
    }
    EXPECT_EQ(RxTestBase::desc(), tsrxClassByName("RxTestBase"));
    EXPECT_EQ(RxTestChild::desc()->myParent(), RxTestBase::desc());
    // Never registered by the module itself.
    EXPECT_EQ(RxTestNoInit::desc(), nullptr);
    EXPECT_EQ(tsrxClassByName("RxTestNoInit"), nullptr);
}

TEST_F(RxClasses, PseudoConstructorBuildsTheClass)
{
    // The object enters no database, so the test owns it and deletes it itself.
    TsRxObject* obj = RxTestCons::desc()->create();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->isA(), RxTestCons::desc());
    delete obj;
}

TEST_F(RxClasses, GuardedRegistrationIsIdempotentAndRenewsARemovedDescriptor)
{
    TsRxClass* first = RxTestBase::desc();
    // The class is registered already: a second call must keep both the descriptor and the
    // dictionary entry.
    RxTestBase::rxInit();
    EXPECT_EQ(RxTestBase::gpDesc, first);
    EXPECT_EQ(tsrxClassByName("RxTestBase"), first);

    // After the deletion desc() answers null, and rxInit() then registers a new descriptor. From
    // here on, first is used as an address to compare with and is not dereferenced.
    deleteTsRxClass(first);
    EXPECT_EQ(RxTestBase::desc(), nullptr);
    RxTestBase::rxInit();
    ASSERT_NE(tsrxClassByName("RxTestBase"), nullptr);
    EXPECT_NE(tsrxClassByName("RxTestBase"), first);
    EXPECT_EQ(RxTestBase::desc(), tsrxClassByName("RxTestBase"));
}

TEST_F(RxClasses, UnguardedRegistrationNeverConsultsTheDictionary)
{
    // Unlike the guarded form above, this one looks at gpDesc alone, so the name stays out of the
    // dictionary after the deletion.
    deleteTsRxClass(RxTestTree::desc());
    RxTestTree::rxInit(); // returns at once: gpDesc is set
    EXPECT_EQ(tsrxClassByName("RxTestTree"), nullptr);
}

TEST_F(RxClasses, AnotherClassUnderTheNameIsAClassMismatch)
{
    TsRxClass* ours = RxTestRunTime::desc();
    deleteTsRxClass(ours);
    // The same name with another parent, RxTestBase instead of TsRxObject, is what rxInit() meets
    // in the dictionary.
    newTsRxClass("RxTestRunTime", "RxTestBase", 0, nullptr, nullptr, nullptr); // another module's class
    // The handler catches the text in gAbortText. The previous handler returns right after
    // rxInit(), before the checks, so that other tests do not report into this one.
    TsRxAbortHandler previous = tsrxSetAbortHandler(&recordAbort);
    gAbortText.clear();
    RxTestRunTime::rxInit();
    tsrxSetAbortHandler(previous);
    EXPECT_NE(gAbortText.find("Class mismatch"), std::string::npos);
    // On a mismatch the foreign descriptor is not taken over.
    EXPECT_EQ(RxTestRunTime::gpDesc, ours);
}

TEST_F(RxClasses, Cast)
{
    RxTestChild child;
    RxTestCons unrelated;
    Plain plain;
    EXPECT_EQ(RxTestBase::cast(nullptr), nullptr);
    // The object's own class is RxTestChild, so the cast has to follow the parent link to
    // RxTestBase.
    EXPECT_EQ(RxTestBase::cast(&child), &child);
    EXPECT_EQ(RxTestChild::cast(&child), &child);
    EXPECT_EQ(RxTestBase::cast(&unrelated), nullptr);
    EXPECT_EQ(RxTestBase::cast(&plain), nullptr); // no run-time class, and not an RxTestBase
}

TEST_F(RxClasses, RemovalAndRegistrationAgain)
{
    removeTsMeClasses(FW_APP_NAME);
    EXPECT_EQ(RxTestBase::desc(), nullptr);
    EXPECT_EQ(tsrxClassByName("RxTestChild"), nullptr);
    RxTestChild child;
    // Descriptors gone: the object has no run-time class now, and such objects pass.
    EXPECT_EQ(child.isA(), nullptr);
    EXPECT_EQ(RxTestBase::cast(&child), &child);
    RxTestCons unrelated;
    EXPECT_EQ(RxTestBase::cast(&unrelated), nullptr); // never converted to what it is not

    initTsMeClasses(FW_APP_NAME);
    tsrxBuildClassHierarchy();
    ASSERT_NE(RxTestChild::desc(), nullptr);
    // An object made while the classes were unregistered must still cast after they return.
    EXPECT_EQ(RxTestBase::cast(&child), &child);
    // The unguarded rxInit() does nothing while gpDesc is set, so this also shows that the removal
    // had reset gpDesc.
    EXPECT_NE(tsrxClassByName("RxTestTree"), nullptr); // the unguarded form too
}

} // namespace
