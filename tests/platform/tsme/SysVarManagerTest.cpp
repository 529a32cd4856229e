/*
 * Exercises a store of named integer, real and string variables, first directly and then through a
 * filer. Names match in any case and are listed in upper case, in the order added. Calls answer 0
 * on success and 1000 on refusal. Reading back must give the same names and values, or fail
 * without touching what the manager already held.
 */
#include <tsme/TsImSysVarManager.h>

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

namespace {

TEST(SysVarManager, TypedValuesCaseInsensitive)
{
    TsImSysVarManager mgr;
    EXPECT_EQ(mgr.addIntSysVar("KvOne", 1), 0);
    EXPECT_EQ(mgr.addIntSysVar("KVONE", 5), 1000); // present: kept
    EXPECT_EQ(mgr.addRealSysVar("KVTWO", 2.5), 0);
    EXPECT_EQ(mgr.addStrSysVar("KVTHREE", "abc"), 0);
    int i = 0;
    EXPECT_EQ(mgr.readIntSysVar("kvone", i), 0);
    EXPECT_EQ(i, 1);
    // KVONE holds an integer, so a real write is refused rather than converted.
    EXPECT_EQ(mgr.writeRealSysVar("KVONE", 1.0), 1000); // wrong type
    EXPECT_EQ(mgr.writeIntSysVar("KVMISSING", 1), 1000);
    EXPECT_EQ(mgr.sysVarNames(), (std::vector<std::string>{"KVONE", "KVTWO", "KVTHREE"}));
}

TEST(SysVarManager, FilingRoundTripAndDamagedRecords)
{
    TsImSysVarManager mgr;
    mgr.addIntSysVar("KVONE", -7);
    mgr.addRealSysVar("KVTWO", 2.5);
    mgr.addStrSysVar("KVTHREE", "CONT*");
    TsDbDwgFiler out(TsDb::kCopyFiler);
    ASSERT_EQ(mgr.dwgOutFields(&out), Tsrn::eOk);

    TsImSysVarManager copy;
    TsDbDwgFiler in(TsDb::kCopyFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(copy.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(copy.sysVarNames(), mgr.sysVarNames());
    std::string s;
    double r = 0;
    copy.readStrSysVar("KVTHREE", s);
    copy.readRealSysVar("KVTWO", r);
    EXPECT_EQ(s, "CONT*");
    EXPECT_DOUBLE_EQ(r, 2.5);

    // Every truncation is refused and leaves the manager as it was.
    const std::vector<std::uint8_t> bytes = out.buffer();
    // Cuts run from 0 to one byte short of the full record, so the empty buffer is tried and the
    // complete one is not.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TsImSysVarManager target;
        target.addIntSysVar("KVKEEP", 1);
        TsDbDwgFiler damaged(TsDb::kCopyFiler);
        damaged.setBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_NE(target.dwgInFields(&damaged), Tsrn::eOk) << cut;
        EXPECT_TRUE(target.hasSysVar("KVKEEP")) << cut;
    }
}

} // namespace
