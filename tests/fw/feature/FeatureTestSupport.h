#pragma once
// Named features in a database of their own, for tests of feature ids and of
// what is built on them.
#include "feature/TsFwFeature.h"

#include <tsdb/TsDbDatabase.h>

#include <gtest/gtest.h>

#include <memory>

// A feature of the pattern class, whose first instance the parent-list equality knows.
class TsFwPatternFeat : public TsFwFeature {
    TSRX_DECLARE_MEMBERS(TsFwPatternFeat);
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
