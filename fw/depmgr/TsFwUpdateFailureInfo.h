#pragma once
// The first node whose compute failed in an update, with its status; the
// caller of the update owns it.
#include "depmgr/FwStatus.h"
#include "depmgr/TsFwDepNode.h"

class TsFwUpdateFailureInfo {
public:
    TsFwUpdateFailureInfo(const DbRef__TsFwDepNode& node, Fw::Status status);

    const DbRef__TsFwDepNode& node() const { return mNode; }
    Fw::Status status() const { return mStatus; }

private:
    DbRef__TsFwDepNode mNode;
    Fw::Status mStatus;
};
