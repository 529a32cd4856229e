#pragma once
// Named features in a database of their own, for tests of feature ids and of
// what is built on them.
#include "feature/TsFwFeature.h"
#include "feature/pattern/TsFwPatternFeat.h"

#include <tsdb/TsDbDatabase.h>

#include <gkr/api.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A feature that computes nothing and belongs to no part.
class FwTestFeature : public TsFwFeature {
    TSRX_DECLARE_MEMBERS(FwTestFeature);
    DbRef__TsFwPart part() const override { return mPart; }
    Fw::Status compute(const TsFwComputeContext&) override { return Fw::eOk; }
    // Not filed: tests set it on the open feature.
    DbRef__TsFwPart mPart;
};

// A database with the module's classes registered.
class FeatureDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new feature of the given name, closed.
    DbRef__TsFwFeature feature(const char* name);
    DbRef__TsFwFeature pattern(const char* name);
    void erase(const DbRef__TsFwFeature& f);

    std::unique_ptr<TsDbDatabase> mDb;
};

// Axis-aligned block between the two corners, its transform baked in.
BODY* block(double x0, double y0, double z0, double x1, double y1, double z1);
// The faces of the body whose box lies in the plane z = h.
std::vector<FACE*> facesAtZ(BODY* b, double h);
// Saves the body through the kernel's save stream and restores it; null on failure.
BODY* kernelRoundTrip(BODY* body);
