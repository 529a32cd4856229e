#pragma once
// A drawing B that attaches drawing A (one part) as an external reference,
// with the module and the assembly service loaded. In B, feature F of B's own
// part combines A's part through a bridge node (parametric-boolean ordering
// edge) and G depends on F.
#include "../part/PartFixture.h"

#include "depmgr/TsFwDepMgr.h"

#include <functional>
#include <string>

class XrefFixture : public PartFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Saves a drawing with one box part as `name` and starts a new drawing.
    void saveReference(const char* name, const char* corner = "0,0,0", const char* opposite = "2,2,2");
    // XREF Attach of the file; the reference block.
    TsDbObjectId attach(const char* name);
    // The part of the drawing loaded for the block (null when unloaded).
    TsDbObjectId referencedPart(const TsDbObjectId& block) const;
    TsDbObjectId mgrId() const;
    void withMgr(const std::function<void(TsFwDepMgr*)>& fn) const;
    // The bridge of the body made through the manager (create set).
    TsDbObjectId bridgeOf(const TsDbObjectId& body, int create = 1) const;
    // `user` depends on `input`, through a parametric-boolean edge when asked.
    void connect(const TsDbObjectId& user, const TsDbObjectId& input, bool booleanEdge) const;
    // Stable with no changed nodes.
    void settle() const;
    std::uint32_t flags(const TsDbObjectId& node) const;
    int graphSize() const;

    // Builds the fixture drawing of the header comment: A saved, B attaching
    // it, F and G in B.
    void buildCombine();
    TsDbObjectId mBlock, mBody, mBridge, mF, mG;
    DbRef__TsFwPart mLocal;
};

// Flags as text for messages: S suppressed, D dependent, C codependent.
std::string exclusion(std::uint32_t flags);
