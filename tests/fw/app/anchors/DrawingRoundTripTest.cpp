// End to end: the host program with the module makes a drawing, saves it
// twice, reopens it and saves it again; every file holds the application
// object with its managers, the same objects each time.
#include "AnchorsTestSupport.h"

#include "app/TsFwAppl.h"
#include "app/TsFwNamedAppl.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

struct Anchor {
    TsDbHandle appl, depMgr, paramMgr, sysVarMgr;
    TsFwApplVersionInfo stamps;
    TsFwVersion recordVersion;
};

// Reads a drawing file and what its record leads to; fails the test when the
// anchor is missing or incomplete.
Anchor readAnchor(const std::string& file)
{
    Anchor a;
    TsDbDatabase db(false, true);
    EXPECT_EQ(db.readDwgFile(file.c_str()), Tsrn::eOk) << db.lastErrorMessage();
    for (const auto& p : db.loadProblems())
        ADD_FAILURE() << file << ": " << p.message;
    DbRef<TsFwNamedAppl> record(AnchorsFixture::namedObject(&db, "FW_APPL"), TsDb::kForRead);
    EXPECT_TRUE(record.isOpen()) << file;
    if (!record.isOpen())
        return a;
    a.recordVersion = record->version;
    DbRef<TsFwAppl> appl(record->appl.id(), TsDb::kForRead);
    EXPECT_TRUE(appl.isOpen()) << file;
    if (!appl.isOpen())
        return a;
    EXPECT_TRUE(appl->isComplete()) << file;
    a.appl = appl->objectId().handle();
    a.depMgr = appl->depMgr().id().handle();
    a.paramMgr = appl->paramMgr().id().handle();
    a.sysVarMgr = appl->sysVarMgr().id().handle();
    EXPECT_EQ(appl->sysVarMgr().id(), AnchorsFixture::namedObject(&db, "FWSYSVARMGR"));
    a.stamps = appl->version();
    return a;
}

} // namespace

TEST_F(AnchorsFixture, HostMadeDrawingHoldsTheApplicationObjectAcrossSavesAndReopening)
{
    const std::string one = file("one.dwg"), two = file("two.dwg"), three = file("three.dwg");
    const std::string script = file("roundtrip.scr");
    std::ofstream(script) << "SAVEAS " << one << "\nSAVEAS " << two << "\nCLOSE\nOPEN " << one
                          << "\nSAVEAS " << three << "\n";
    const std::string cmd = std::string("\"") + TSRN_PROGRAM + "\" --module \"" + FW_MODULE + "\" --script \"" +
                            script + "\" > \"" + file("out.txt") + "\" 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(file("out.txt")).rdbuf();

    const Anchor a = readAnchor(one), b = readAnchor(two), c = readAnchor(three);
    for (const Anchor* x : {&b, &c}) {
        EXPECT_EQ(x->appl, a.appl);
        EXPECT_EQ(x->depMgr, a.depMgr);
        EXPECT_EQ(x->paramMgr, a.paramMgr);
        EXPECT_EQ(x->sysVarMgr, a.sysVarMgr);
        EXPECT_EQ(x->stamps.createdAt, a.stamps.createdAt);
    }
    // Made in UTC when the drawing was new; stamped in local time by each save.
    EXPECT_NE(a.stamps.createdAt.find("(UTC)"), std::string::npos) << a.stamps.createdAt;
    EXPECT_EQ(c.stamps.savedAt.find("(UTC)"), std::string::npos) << c.stamps.savedAt;
    EXPECT_EQ(c.stamps.savedBy, "7.0.42.2");
    EXPECT_TRUE(c.recordVersion == TsFwAppl::getImageVersion());
}
