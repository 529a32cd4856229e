#pragma once
// A grid schedule of the tests and a pattern of features by it, added to a part
// after them and depending on them.
#include "../depmgr/GraphTestSupport.h"

#include "app/FwRxClass.h"
#include "feature/pattern/TsFwInstanceSchedule.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDBString.h>
#include <tsrn/TsRnInput.h>

#include <cstdint>
#include <vector>

// A grid of rows x columns numbered 1.. row by row, columns dx apart along x and
// rows dy apart along y; instance `failAt` cannot be placed (its transform fails).
class FwTestGridSched : public TsFwInstanceSchedule {
    FW_DECLARE_MEMBERS(FwTestGridSched);

    FwTestGridSched() = default;
    FwTestGridSched(int rows, int columns, double dx, double dy) : mRows(rows), mColumns(columns), mDx(dx), mDy(dy) {}

    std::uint32_t last() const { return std::uint32_t(mRows * mColumns); }
    int numberOfInstances(bool all) const override
    {
        int n = int(last());
        if (!all)
            for (std::uint32_t id = 1; id <= last(); ++id)
                n -= isInstSuppressed(id) ? 1 : 0;
        return n;
    }
    std::uint32_t firstInstId(bool all) const override { return all ? 1 : firstInRange(1, last(), false); }
    std::uint32_t lastInstId(bool all) const override { return lastInRange(1, last(), all); }
    std::uint32_t nextInstId(std::uint32_t id, bool all) const override
    {
        return id >= last() ? NullInstId : firstInRange(id + 1, last(), all);
    }
    Fw::Status getInstTransform(std::uint32_t id, TsGeMatrix3d& xform) const override
    {
        if (id == mFailAt)
            return Fw::Status(5032);
        if (id == mBreakAt)
            TsRnInput::instance().setUserBreak(true);
        const int k = int(id) - 1;
        xform = TsGeMatrix3d::translation(TsGeVector3d(mDx * (k % mColumns), mDy * (k / mColumns), 0));
        return Fw::eOk;
    }
    Tsrn::ErrorStatus setScaleFlag() override { return Tsrn::eOk; }
    TsRxClass* instSchedClassDesc() const override { return desc(); }
    TsFwInstanceScheduleTraits* createDefaultTraits(TsFwPatternTraits*) const override { return nullptr; }
    TsMeDBString userName() const override { return TsMeDBString("Test grid"); }
    const char* uiName() const override { return "Test grid"; }
    unsigned long customFilter() const override { return 0; }
    void list() const override {}
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase* db) const override
    {
        TsFwInstanceSchedule::dwgOutFields(filer, db);
        filer->writeInt32(mRows);
        filer->writeInt32(mColumns);
        filer->writeDouble(mDx);
        filer->writeDouble(mDy);
        return filer->filerStatus();
    }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, TsDbDatabase* db) override
    {
        TsFwInstanceSchedule::dwgInFields(filer, db);
        std::int32_t r = 0, c = 0;
        filer->readInt32(&r);
        filer->readInt32(&c);
        filer->readDouble(&mDx);
        filer->readDouble(&mDy);
        mRows = r;
        mColumns = c;
        return filer->filerStatus();
    }
    int replicateNode(DGrNodeResolveDb* resolver, const TsFwInstanceSchedule* source) override
    {
        const auto* from = dynamic_cast<const FwTestGridSched*>(source);
        if (from == nullptr)
            return 15;
        mRows = from->mRows;
        mColumns = from->mColumns;
        mDx = from->mDx;
        mDy = from->mDy;
        return TsFwInstanceSchedule::replicateNode(resolver, source);
    }
    void suppress(std::uint32_t id) { rSuppressedIds().add(std::int32_t(id)); }

    int mRows = 1, mColumns = 1;
    double mDx = 0, mDy = 0;
    std::uint32_t mFailAt = NullInstId;
    // Placing this instance makes the user break off.
    std::uint32_t mBreakAt = NullInstId;
};

// Adds a pattern of `features` (of `part`) by `schedule` and updates the model;
// the pattern's id goes to `pattern`.
Fw::Status makeTestPattern(GraphFixture& g, const TsDbObjectId& part, const std::vector<TsDbObjectId>& features,
                           TsFwInstanceSchedule* schedule, TsDbObjectId& pattern, int report = 0);

// Computes the feature once as a pattern computes it into a tool body, in a
// kernel board that is then rolled back: the feature's answer.
Fw::Status computeAsToolBody(const TsDbObjectId& feature);
