#pragma once
// The module loaded into the in-process host with a new drawing, the host's
// solid commands, and a feature class that computes nothing, for tests of
// parts on real bodies.
#include "feature/TsFwFeature.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDatabase.h>

#include <gkr/api.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TsRnModule;

// A feature of the tests: it belongs to the part it names and computes nothing.
class FwPartTestFeature : public TsFwFeature {
    TSRX_DECLARE_MEMBERS(FwPartTestFeature);
    DbRef__TsFwPart part() const override { return mPart; }
    Fw::Status compute(const TsFwComputeContext&) override { return mComputeStatus; }
    // Whether the node reports the end of its compute (notification kind 4).
    bool notifying(int kind) const override { return mNotifiesEnd && kind == 4; }
    TsMeDBString userName() const override { return TsMeDBString(name()); }
    int isUserCreated() const override { return mUserCreated ? 1 : 0; }
    using TsFwFeature::setXEditability;
    using TsFwFeature::setHistoryStateIndex;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    // Calls onReplicate (when set) with the source, then replicates as any feature.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    static inline std::function<void(const TsFwFeature& source)> onReplicate;
    DbRef__TsFwPart mPart;
    // Not filed.
    bool mUserCreated = true;
    Fw::Status mComputeStatus = Fw::eOk;
    bool mNotifiesEnd = false;
};

class PartFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string file(const char* name) const { return (mTmp / name).string(); }
    TsDbDatabase* db() const;
    // Runs a host command with its answers; true when it succeeded.
    static bool command(const std::vector<std::string>& nameAndAnswers);
    // Runs a command function under the host's command runner with its
    // answers queued; the output is cleared first and left unread answers dropped.
    static void runCommand(const char* name, void (*fn)(), const std::vector<std::string>& answers);
    // The id of the last entity of model space.
    TsDbObjectId lastEntity() const;
    // Model space's entities, in order.
    std::vector<TsDbObjectId> modelSpaceEntities() const;
    // A new test feature of the part, installed at the end of its array.
    DbRef__TsFwFeature addFeature(const DbRef__TsFwPart& part, const char* name);
    // A new test feature of the part joined to the manager's graph, not installed.
    TsDbObjectId graphNode(const DbRef__TsFwPart& part) const;
    // Installs the feature at the end of the part's array.
    static void installAtEnd(const DbRef__TsFwPart& part, const TsDbObjectId& feature);
    // A new block of that name.
    TsDbObjectId block(const char* name) const;
    // A new empty part of the drawing that lives in the block.
    TsDbObjectId partIn(const TsDbObjectId& block) const;
    // Appends the entity to the block (closing it); its id.
    static TsDbObjectId append(const TsDbObjectId& block, TsDbEntity* e);
    // A new empty part appended to model space, open for write (null on failure).
    TsFwPart* newPart();
    // The object of the drawing's handle after reading the drawing file into
    // `back` (a null id when either fails).
    static TsDbObjectId readBack(TsDbDatabase& back, const std::string& path, const TsDbObjectId& original);
    // A box made through the host's BOX command, then made a part that takes its id.
    DbRef__TsFwPart boxPart(const char* corner, const char* opposite);

    std::filesystem::path mTmp;
    TsRnModule* mModule = nullptr;
};

// Volume of a body (-1 without one).
double volume(BODY* body);
int faceCount(BODY* body);
