#pragma once
// A drawing with one constraint group, and points and lines of a small test
// kind that keep their coordinates themselves.
#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

#include "depid/TsFwGeometryID.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstraintGroup.h"

// What the test kinds answer alike: no origin, never construction, nothing
// to write; the highlight is only remembered.
#define TEST_SKETCH_RECORD_MEMBERS_                                                        \
    const TsFwGeometryID& getGeometryID() const override { return TsFwGeometryID::nullID(); } \
    int isConstruction() const override { return 0; }                                     \
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override { mLit = true; }     \
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override                   \
    {                                                                                      \
        mLit = false;                                                                      \
        ++mUnlit;                                                                          \
    }                                                                                      \
    int commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 1; }      \
    Tsrn::ErrorStatus transferInputDepNode(DGrNodeResolveDb*) override                     \
    {                                                                                      \
        ++mTransferred;                                                                    \
        return mTransfer;                                                                  \
    }                                                                                      \
    bool mLit = false; /* in memory only, as the three below */                            \
    int mUnlit = 0;                                                                        \
    Tsrn::ErrorStatus mTransfer = Tsrn::eOk;                                               \
    int mTransferred = 0;

class TestSketchPoint : public TsFwVirtualPoint {
    TSRX_DECLARE_MEMBERS(TestSketchPoint);
    TEST_SKETCH_RECORD_MEMBERS_
    TsGePoint3d thePoint() const override { return mPoint; }
    Tsrn::ErrorStatus setPoint(const TsGePoint3d& p) override
    {
        assertWriteEnabled();
        mPoint = p;
        return Tsrn::eOk;
    }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // A point projected from the model: the solver holds it where it is.
    int isReadOnly() const override { return mReadOnly ? 1 : 0; }
    // Where the model has the point now (read by initCache when set).
    int initCache(const TsGeMatrix3d&, const TsGeMatrix3d&) override
    {
        if (!mModel)
            return 0;
        mPoint = *mModel;
        return 1;
    }
    TsGePoint3d mPoint;
    bool mReadOnly = false;
    std::optional<TsGePoint3d> mModel;
};

class TestSketchLine : public TsFwVirtualLine {
    TSRX_DECLARE_MEMBERS(TestSketchLine);
    TEST_SKETCH_RECORD_MEMBERS_
    TsGePoint3d rootPoint() const override { return mLine.pointOnLine(); }
    TsGeVector3d direction() const override { return mLine.direction(); }
    using TsFwVirtualLine::setLine;
    Tsrn::ErrorStatus setLine(const TsGePoint3d& p, const TsGeVector3d& d) override
    {
        assertWriteEnabled();
        mLine = TsGeLine3d(p, d);
        return Tsrn::eOk;
    }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    int isReadOnly() const override { return mModel.has_value() ? 1 : 0; }
    // A line that stands for the model: initCache reads where the model has it.
    int initCache(const TsGeMatrix3d&, const TsGeMatrix3d&) override
    {
        if (!mModel)
            return 0;
        mLine = *mModel;
        return 1;
    }
    TsGeLine3d mLine;
    std::optional<TsGeLine3d> mModel;
};

// Attaches the sketch resolvers' protocol extensions to their classes, as the
// module does at load (once per process).
void attachSketchResolverExtensions();

struct SketchFixture : GraphFixture {
    TsDbObjectId group;

    SketchFixture();
    DbRef<TsFwConstraintGroup> groupRef() const { return DbRef<TsFwConstraintGroup>(group); }
    // A geometry node on a new point or line, added to the group.
    DbRef<TsFwConstrainedGeometry> addPoint(double x, double y, bool readOnly = false);
    DbRef<TsFwConstrainedGeometry> addLine(double x, double y, double dx, double dy);
    // A new constraint of kind C between the nodes, added without checks.
    template <class C>
    TsDbObjectId constrain(const DbRef<TsFwConstrainedGeometry>& g1,
                           const DbRef<TsFwConstrainedGeometry>& g2 = DbRef<TsFwConstrainedGeometry>());
    template <class C>
    TsDbObjectId newConstraint();
    TsGePoint3d pointOf(const DbRef<TsFwConstrainedGeometry>& node) const;
    TsGeLine3d lineOf(const DbRef<TsFwConstrainedGeometry>& node) const;
    int graphSize() const;
};

template <class C>
TsDbObjectId SketchFixture::newConstraint()
{
    auto* c = new C;
    TsDbObjectId id;
    db->addTsDbObject(id, c);
    c->close();
    return id;
}

template <class C>
TsDbObjectId SketchFixture::constrain(const DbRef<TsFwConstrainedGeometry>& g1,
                                      const DbRef<TsFwConstrainedGeometry>& g2)
{
    const TsDbObjectId id = newConstraint<C>();
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
    EXPECT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(id), g1, g2, nullptr, true), Fw::eOk);
    return id;
}
