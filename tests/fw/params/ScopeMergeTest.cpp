// The linked parameter file, merges of one scope into another, the clean-up of
// unused g-parameters after a restore, and what erasing and auditing a scope do.
#include "ParamFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwNamedAppl.h"
#include "params/KvVarsCommand.h"
#include "params/TsFwParamFile.h"
#include "params/TsFwParamMgr.h"
#include "support/TempDir.h"

#include <tsme/DbUtil.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeExternalFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Checks a drawing's global parameters against a linked text file, a scope merged into them, the
// clean-up after a restore, and the erasing or auditing of a part scope. Tests build their own
// ParamFixture and reach the parameter manager through withMgr, which holds it open for write
// while a callback runs. The link tests carry state from one step to the next through a saved
// drawing and a rewritten text file. The merge test follows parameters by id through two parallel
// lists, because a merged parameter may end up under another name.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Makes the drawing look as if another modeller version had written it. The record is changed
// first and its write access closed, then clearAppl runs on the database info, and the last
// assertion proves that getDatabaseVersion now answers with v. A fatal assertion here leaves this
// helper but not the test that called it.
void setDrawingVersion(ParamFixture& f, const TsFwVersion& v)
{
    TsDbObjectId id;
    ASSERT_EQ(DbUtil::findNamedObject(f.g.db, TsFwNamedAppl::kKey, id), Tsrn::eOk);
    {
        TsMeWriteAccess access(id);
        auto* record = TsFwNamedAppl::cast(access.object());
        ASSERT_NE(record, nullptr);
        record->version = v;
    }
    TsFwDbInfo::getDbInfo(f.g.db)->clearAppl();
    ASSERT_EQ(TsFwAppl::getDatabaseVersion(f.g.db), v);
}

// Runs fn while the manager is open for write; the access ends when this returns. Results have to
// leave through captured variables, since fn's return value is dropped. If the cast fails, fn is
// not run and the calling test goes on.
template <class F>
void withMgr(ParamFixture& f, F fn)
{
    TsMeWriteAccess access(TsFwAppl::getParamMgr(f.g.db).id());
    auto* mgr = TsFwParamMgr::cast(access.object());
    ASSERT_NE(mgr, nullptr);
    fn(*mgr);
}

// Sets the flag and the comment together, so leaving out the comment replaces an earlier one with
// empty text.
void setUser(const TsDbObjectId& id, int user, const std::string& comment = "")
{
    TsMeWriteAccess access(id);
    auto* p = TsFwParam::cast(access.object());
    p->setUserDefined(user);
    p->setComment(comment);
}

TEST(ParamFileLink, LinkedFileIsReadAtEveryOpeningUntilUnlinked)
{
    fwtest::TempDir dir;
    const std::string params = dir.file("p.txt");
    const std::string drawing = dir.file("d.dwg");
    writeText(params, "width = 10\n");
    {
        ParamFixture f;
        KvVarsCommand cmd;
        ASSERT_EQ(cmd.linkGlobalParameterFile(params), 0);
        EXPECT_DOUBLE_EQ(f.value("width"), 10.0);
        // A marker value: paramFile must overwrite it while a file is linked, and must leave it
        // alone once the link is gone.
        std::string path = "unchanged";
        withMgr(f, [&](TsFwParamMgr& m) {
            EXPECT_EQ(m.isParamFileAttached(), 1);
            m.paramFile(path);
        });
        EXPECT_EQ(path, params);
        ASSERT_EQ(f.make("height", "width*2"), 0);
        // Saved with the link still attached, so the next opening has a link to follow.
        ASSERT_EQ(f.g.db->saveAs(drawing.c_str()), Tsrn::eOk);
    }
    // The file changes while the fixture of the first block is gone, so a width of 25 can come
    // only from reading it at the opening.
    writeText(params, "width = 25\n");
    {
        ParamFixture f(drawing);
        EXPECT_DOUBLE_EQ(f.value("width"), 25.0);
        // height is not in the file: its text width*2 has to be recomputed from the new width, 25
        // * 2 = 50.
        EXPECT_DOUBLE_EQ(f.value("height"), 50.0);
        KvVarsCommand cmd;
        EXPECT_EQ(cmd.unlinkGlobalParameterFile(), 0);
        std::string path = "unchanged";
        TsDbObjectId link;
        withMgr(f, [&](TsFwParamMgr& m) {
            EXPECT_EQ(m.isParamFileAttached(), 0);
            m.paramFile(path);
        });
        EXPECT_EQ(path, "unchanged");
        // Saves the unlinked state together with the last width read, 25.
        ASSERT_EQ(f.g.db->saveAs(drawing.c_str()), Tsrn::eOk);
    }
    // With the link removed and saved, this 40 must not reach the drawing, which keeps 25.
    writeText(params, "width = 40\n");
    ParamFixture f(drawing);
    EXPECT_DOUBLE_EQ(f.value("width"), 25.0);
}

TEST(ParamFileLink, AFileThatCannotBeReadKeepsTheLink)
{
    fwtest::TempDir dir;
    ParamFixture f;
    KvVarsCommand cmd;
    EXPECT_EQ(cmd.linkGlobalParameterFile(dir.file("missing.txt")), 5000);
    // The failed read is reported by a nonzero result, yet the link stays attached.
    withMgr(f, [](TsFwParamMgr& m) { EXPECT_EQ(m.isParamFileAttached(), 1); });
}

TEST(ParamFileLink, RelativeLinkIsTakenFromTheDrawingsFolder)
{
    fwtest::TempDir dir;
    ParamFixture f;
    // The drawing has to be saved first: its folder is what the relative path is resolved against.
    ASSERT_EQ(f.g.db->saveAs(dir.file("d.dwg").c_str()), Tsrn::eOk);
    std::string path;
    withMgr(f, [&](TsFwParamMgr& m) {
        m.attachParamFile("sub/../p.txt");
        m.paramFile(path);
    });
    // The sub/.. pair is folded away, so the result is the plain path next to the drawing.
    EXPECT_EQ(path, dir.file("p.txt"));
}

TEST(ParamFileLink, OlderDrawingsPathVariableBecomesTheLink)
{
    fwtest::TempDir dir;
    ParamFixture f;
    const auto* appl = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(f.g.db).id()));
    ASSERT_NE(appl, nullptr);
    const TsDbObjectId varsId = appl->sysVarMgr().id();
    struct Case {
        const char* value;
        int linked;
    };
    // An empty path must give no link, a filled one must give a link, and the variable has to go
    // in both cases.
    for (const Case& c : {Case{"", 0}, Case{"/tmp/old.txt", 1}}) {
        {
            TsMeWriteAccess access(varsId);
            auto* vars = TsImSysVarManager::cast(access.object());
            ASSERT_NE(vars, nullptr);
            // Clears a variable that may already be there, so that the add below starts from none
            // and stores this round's value.
            vars->removeSysVar("KVPARFILE");
            ASSERT_EQ(vars->addStrSysVar("KVPARFILE", c.value), 0);
        }
        setDrawingVersion(f, TsFwVersion(3, 0, 0, 4)); // the path was kept in the variable

        withMgr(f, [&](TsFwParamMgr& m) {
            // Detached first, so a link found afterwards can only have been made by postRestore.
            m.detachParamFile();
            m.postRestore();
            EXPECT_EQ(m.isParamFileAttached(), c.linked) << c.value;
        });
        const auto* vars = TsImSysVarManager::cast(tsmePeekObject(varsId));
        EXPECT_FALSE(vars->hasSysVar("KVPARFILE")) << c.value;
    }
}

// The source holds two user names, width and len, and two generated ones, d0 and d7. The target
// already has width, d0 and d7, so the merge meets a shared user name, two taken generated names
// and one free name.
TEST(ParamScopeMerge, NamesAreMadeRenamedOrSharedAndASecondMergeOnlyMaps)
{
    ParamFixture f;
    const DbRef<TsFwParamScope> source = f.newLocalScope();
    TsDbObjectId sWidth, sD0, sLen, sShared;
    ASSERT_EQ(f.make("width", "10", &sWidth, &source), 0);
    ASSERT_EQ(f.make("d0", "width*2", &sD0, &source), 0);
    ASSERT_EQ(f.make("len", "d0+1", &sLen, &source), 0);
    ASSERT_EQ(f.make("d7", "3", &sShared, &source), 0);
    setUser(sWidth, 1, "the width");
    setUser(sLen, 1, "a length");
    // Here: a user width of its own and a generated d0 and d7.
    ASSERT_EQ(f.make("width", "4"), 0);
    setUser(f.id("width"), 1);
    ASSERT_EQ(f.make("d0", "1"), 0);
    ASSERT_EQ(f.make("d7", "5"), 0);
    std::vector<TsDbObjectId> s, m;
    {
        TsMeWriteAccess access(f.global().id());
        auto* g = TsFwParamScope::cast(access.object());
        // Fills s and m in step: m[i] is the parameter here that stands for source parameter s[i].
        ASSERT_EQ(g->mergeScope(source, s, m, nullptr, ""), 0);
    }
    ASSERT_EQ(s.size(), 4u);
    ASSERT_EQ(m.size(), 4u);
    auto mapped = [&](const TsDbObjectId& src) {
        const auto it = std::find(s.begin(), s.end(), src);
        return it == s.end() ? nullptr : TsFwParam::cast(tsmePeekObject(m[static_cast<std::size_t>(it - s.begin())]));
    };
    // Shared user name: this drawing's parameter, which keeps its text.
    EXPECT_EQ(mapped(sWidth)->objectId(), f.id("width"));
    EXPECT_EQ(f.text("width"), "4");
    // Generated names held here: fresh g-names, same text resolved here.
    const TsFwParam* d0 = mapped(sD0);
    ASSERT_NE(d0, nullptr);
    EXPECT_EQ(d0->name().substr(0, 1), "g");
    EXPECT_EQ(d0->valueString(), "width*2");
    EXPECT_EQ(d0->isUserDefined(), 0);
    EXPECT_EQ(d0->getComment(), "");
    // Two generated names that clash in one merge must get different fresh names.
    EXPECT_NE(mapped(sShared)->name(), d0->name());
    // New names: made under the same name with comment and flag.
    const TsFwParam* len = mapped(sLen);
    ASSERT_NE(len, nullptr);
    EXPECT_EQ(len->name(), "len");
    EXPECT_EQ(len->getComment(), "a length");
    EXPECT_EQ(len->isUserDefined(), 1);
    // len's text names d0, which here is this scope's own d0 (= 1).
    EXPECT_DOUBLE_EQ(f.value("len"), 2.0);

    std::vector<TsDbObjectId> s2, m2;
    std::vector<TsDbObjectId> before;
    const auto* gs = TsFwParamScope::cast(tsmePeekObject(f.global().id()));
    // Counted after the first merge, so the difference at the end covers the two later merges
    // together.
    gs->listParams(before, 0, 0);
    {
        TsMeWriteAccess access(f.global().id());
        auto* g = TsFwParamScope::cast(access.object());
        ASSERT_EQ(g->mergeScope(source, s2, m2, nullptr, ""), 0);
        // Without a new beginMerge the earlier mapping still holds: len leads to the same object
        // as before.
        EXPECT_EQ(m2[std::find(s2.begin(), s2.end(), sLen) - s2.begin()], len->objectId());
        // Once merging starts over, the scope is merged again: a generated name
        // gets another g-parameter.
        g->beginMerge();
        ASSERT_EQ(g->mergeScope(source, s2, m2, nullptr, ""), 0);
    }
    std::vector<TsDbObjectId> after;
    gs->listParams(after, 0, 0);
    // The repeat merge adds nothing. The one after beginMerge shares width and len, now both user
    // names here, and makes new g-parameters for d0 and d7: two more.
    EXPECT_EQ(after.size(), before.size() + 2);
}

TEST(ParamScopeMerge, UnusedGParametersGoAfterARestoreUnlessRegistered)
{
    ParamFixture f;
    for (const char* name : {"g1", "g2", "g3", "g4", "d5", "x"})
        ASSERT_EQ(f.make(name, "1"), 0);
    // Gives g2 a user, which is what keeps it. g3 is kept by being registered, g4 by its user
    // flag, and d5 and x because they have no g-name; g1 has none of these.
    ASSERT_EQ(f.setText("x", "g2*2"), 0);
    setUser(f.id("g4"), 1);
    // Ids are taken before the clean-up, as an erased parameter can no longer be found by name.
    const TsDbObjectId g1 = f.id("g1"), g3 = f.id("g3");
    withMgr(f, [&](TsFwParamMgr& m) {
        m.postRestore(); // nothing registered: no clean-up at all
        EXPECT_FALSE(g1.isErased());
        m.registUsedGlobalVariable(g3);
        m.postRestore();
    });
    EXPECT_TRUE(g1.isErased());
    for (const char* kept : {"g2", "g3", "g4", "d5", "x"})
        EXPECT_NE(f.param(kept), nullptr) << kept;
    EXPECT_EQ(f.param("g1"), nullptr);
}

TEST(ParamScope, ErasingAScopeErasesWhatItsParametersDrive)
{
    ParamFixture f;
    const DbRef<TsFwParamScope> local = f.newLocalScope();
    TsDbObjectId a, b, global;
    ASSERT_EQ(f.make("a", "2", &a, &local), 0);
    ASSERT_EQ(f.make("b", "a*3", &b, &local), 0);
    ASSERT_EQ(f.make("k", "7", &global), 0);
    // A plain graph node outside the scope that depends on b; it must go when b goes, although the
    // scope does not hold it.
    const TsDbObjectId user = f.g.addNode();
    ASSERT_EQ(f.g.connect(user, b), 0);
    {
        TsMeWriteAccess access(local.id());
        ASSERT_EQ(access.object()->erase(true), Tsrn::eOk);
    }
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(b.isErased());
    EXPECT_TRUE(user.isErased());
    EXPECT_FALSE(global.isErased());
}

TEST(ParamScope, AuditErasesAPartScopeNoPartHolds)
{
    ParamFixture f;
    const DbRef<TsFwParamScope> orphan = f.newLocalScope();
    TsDbObjectId p;
    ASSERT_EQ(f.make("a", "2", &p, &orphan), 0);
    // Makes the orphan the lookup scope, so that erasing it also has to move the lookup back to
    // the global scope.
    withMgr(f, [&](TsFwParamMgr& m) { m.setLookupScope(orphan); });
    {
        TsMeAuditReport report;
        TsMeWriteAccess access(orphan.id());
        auto* s = TsFwParamScope::cast(access.object());
        // Without fixing, the audit counts the orphan as one error but erases nothing.
        EXPECT_EQ(s->doAudit(report, false), 1);
        EXPECT_FALSE(orphan.id().isErased());
        EXPECT_EQ(s->doAudit(report, true), 1);
        // The report serves both passes, so a count of 1 shows that the first pass fixed nothing.
        EXPECT_EQ(report.fixed, 1);
    }
    EXPECT_TRUE(orphan.id().isErased());
    EXPECT_TRUE(p.isErased());
    withMgr(f, [&](TsFwParamMgr& m) { EXPECT_EQ(m.lookupScope().id(), m.globalScope().id()); });
    // The global scope is never orphaned.
    TsMeAuditReport report;
    TsMeWriteAccess access(f.global().id());
    EXPECT_EQ(TsFwParamScope::cast(access.object())->doAudit(report, true), 0);
    EXPECT_FALSE(f.global().id().isErased());
}

} // namespace
