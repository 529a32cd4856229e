#pragma once
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbEntity.h>

#include <gtest/gtest.h>
#include "support/TempDir.h"

#include <filesystem>
#include <string>

namespace EntityTest {

// Appends an entity to model space and closes it; answers its id.
inline TsDbObjectId addToModelSpace(TsDbDatabase& db, TsDbEntity* entity)
{
    TsDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    TsDbObjectId id;
    EXPECT_EQ(ms->appendTsDbEntity(id, entity), Tsrn::eOk);
    entity->close();
    ms->close();
    return id;
}

// Copies the filed fields of an entity into a fresh one through a filer of the given kind.
template <class T>
T* roundTrip(const T* source, TsDb::FilerType kind = TsDb::kCopyFiler)
{
    TsDbDwgFiler out(kind);
    EXPECT_EQ(source->dwgOutFields(&out), Tsrn::eOk);
    auto* copy = new T;
    TsDbDwgFiler in(kind);
    in.setBuffer(out.buffer());
    EXPECT_EQ(copy->dwgInFields(&in), Tsrn::eOk);
    EXPECT_TRUE(in.atEnd()) << "fields left unread";
    return copy;
}

using fwtest::tempPath;

inline void expectNear(const TsGePoint3d& a, const TsGePoint3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline void expectNear(const TsGeVector3d& a, const TsGeVector3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace EntityTest
