#pragma once
// A persistent object of an outside client that a dependency node tells when
// it is orphaned and when its exclusion changes. Clients derive from it and
// attach it to the node through the node's exclusion protocol; the node keeps a
// reference, so the reactor lives in the drawing like any engine object.
#include <tsme/TsMeObject.h>

class TsMeExclusionReactor : public TsMeObject {
    TSRX_DECLARE_MEMBERS(TsMeExclusionReactor);

    TsMeExclusionReactor();
    ~TsMeExclusionReactor() override;

    // In the order the node calls them; each gets the node's object id.
    virtual void orphaned(const TsDbObjectId& node);
    virtual void versioned(const TsDbObjectId& node);   // exclusion bit 0x8000 set
    virtual void unversioned(const TsDbObjectId& node); // 0x8000 cleared
    virtual void suppressed(const TsDbObjectId& node);  // exclusion bit 0x800 set
    virtual void unsuppressed(const TsDbObjectId& node);
};
