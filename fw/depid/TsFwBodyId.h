#pragma once
// The dependency-graph node that stands for the solid body of one part. Every
// topology id reaches the part's current kernel body through it. A body id
// without a part takes its body from a source registered by whoever holds
// such bodies (setBodySource); without one it has no body.
#include "depmgr/TsFwDepNode.h"

class BODY;

class TsFwBodyId : public TsFwDepNode {
    FW_DECLARE_DATABASE_MEMBERS(TsFwBodyId);

    // Gives the current kernel body of a part (null when it has none).
    using BodySource = BODY* (*)(const TsDbObjectId& part);

    TsFwBodyId() = default;
    explicit TsFwBodyId(const DbRef__TsFwPart& part) : mPart(part) {}
    ~TsFwBodyId() override = default;

    BODY* body() const;
    DbRef__TsFwPart part() const override { return mPart; }

    static void setBodySource(BodySource source);

    Fw::Status compute(const TsFwComputeContext&) override { return Fw::eOk; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void printNodeSpecificData(std::string& out) const override;

private:
    DbRef__TsFwPart mPart;
};

using DbRef__TsFwBodyId = DbRef<TsFwBodyId>;
