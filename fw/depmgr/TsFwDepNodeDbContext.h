#pragma once
// What code passes when it creates dependency nodes and parts: the engine's
// database context plus the manager the new nodes join, whether adding a node
// enters it into that manager's graph, and whether new nodes are connected to
// their inputs at once.
#include "depmgr/TsFwDepNode.h"

#include <tsme/TsMeObject.h>

class TsMeScope;

class TsFwDepNodeDbContext : public TsMeDatabaseContext {
public:
    // The working database of the current document, default scope, persistent.
    TsFwDepNodeDbContext();
    TsFwDepNodeDbContext(TsDbDatabase* db, TsMeScope* scope, int persistence);
    TsFwDepNodeDbContext(TsDbDatabase* db, TsMeScope* scope, int persistence, const DbRef__TsFwDepMgr& mgr,
                         int doConnect);
    explicit TsFwDepNodeDbContext(TsMeDatabaseContext* ctx);
    TsFwDepNodeDbContext(TsMeDatabaseContext* ctx, const DbRef__TsFwDepMgr& mgr);
    TsFwDepNodeDbContext(const TsFwDepNodeDbContext&) = default;
    TsFwDepNodeDbContext& operator=(const TsFwDepNodeDbContext&) = default;
    ~TsFwDepNodeDbContext() override;

    DbRef__TsFwDepMgr getDepMgr() const { return mDepMgr; }
    void setDepMgr(const DbRef__TsFwDepMgr& mgr) { mDepMgr = mgr; }
    int bAddToGraph() const { return mAddToGraph; }
    void setAddToGraphFlag(int v) { mAddToGraph = v; }
    int bDoConnect() const { return mDoConnect; }
    void setDoConnectFlag(int v) { mDoConnect = v; }

private:
    DbRef__TsFwDepMgr mDepMgr;
    int mAddToGraph = 1;
    int mDoConnect = 1;
};
