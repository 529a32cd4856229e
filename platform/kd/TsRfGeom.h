#pragma once
// Persistent geometric references of drawings: a reference names its source
// (a resolver, an object, a key inside it and an instance path) and keeps the
// geometry it had when last resolved. `evaluate` asks the source again through
// the resolver registered under the reference's resolver name; a reference
// without a registered resolver, or whose source is gone or detached, fails and
// keeps its last geometry. The library resolves the entities of its own views;
// a client module registers resolvers for its own objects.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TsDbDwgFiler;
class TsGeMatrix3d;

class TsRfGeom {
public:
    enum Kind : std::int32_t {
        kPoint = 1,
        kLine = 2,
        kCircArc = 3,
        kEllipse = 4,
        kPointLine = 5,
        kPointLnUBLn = 6,
        kPlane = 7
    };
    // What a source answers: a point (`start`), a line (`start`, `end`), a
    // circle or ellipse (`start` the centre, `radius` or major radius and
    // ratio, `majorAxis` the unit direction of angle 0, angles about `normal`).
    struct Geometry {
        TsGePoint3d start, end;
        double radius = 0, ratio = 1;
        TsGeVector3d normal{0, 0, 1}, majorAxis{1, 0, 0};
        double startAngle = 0, endAngle = 6.283185307179586;
    };
    using Resolver = std::function<bool(const TsRfGeom& ref, Geometry& out)>;

    virtual ~TsRfGeom();
    Kind kind() const { return mKind; }

    void setSource(const std::string& resolver, const TsDbObjectId& source, std::int32_t key,
                   std::vector<TsDbObjectId> instancePath = {});
    const std::string& resolverName() const { return mResolver; }
    // Asks the bound resolver object through its protocol extension.
    bool evaluateResolverObject(Geometry& out) const;
    const TsDbObjectId& source() const { return mSource; }
    std::int32_t key() const { return mKey; }
    const std::vector<TsDbObjectId>& instancePath() const { return mPath; }
    // Binds the reference to a resolver object (a TsDbGeomRes whose class
    // answers the protocol of the reference's kind) and asks it once: 0, or
    // eFail when it does not open, is no resolver or cannot answer.
    int setResolver(const TsDbObjectId& resolver);
    const TsDbObjectId& getResolver() const { return mResolverObject; }
    // Geometry as last resolved (or given).
    const Geometry& geometry() const { return mGeometry; }
    void setGeometry(const Geometry& g) { mGeometry = g; }
    // Asks the source again (the bound resolver object, else the resolver
    // registered under the name); false (geometry kept) without a resolver, a
    // source or after the source detached.
    virtual bool evaluate();
    // The owner of the reference was erased: the reference no longer follows
    // its source.
    void notifyErased() { mDetached = true; }
    bool isDetached() const { return mDetached; }
    void transformBy(const TsGeMatrix3d& m);

    virtual std::unique_ptr<TsRfGeom> clone() const = 0;
    // Filing: the kind first, so that `read` can make the right class. The
    // layout is that of a scope database version (TsKdScope.h): version 1
    // has no resolver object and no arc angles.
    Tsrn::ErrorStatus write(TsDbDwgFiler* filer, int scopeVersion = kCurrentScopeVersion) const;
    static Tsrn::ErrorStatus read(TsDbDwgFiler* filer, std::unique_ptr<TsRfGeom>& out,
                                  int scopeVersion = kCurrentScopeVersion);
    static constexpr int kCurrentScopeVersion = 2;

    static void registerResolver(const std::string& name, Resolver resolver);
    static void unregisterResolver(const std::string& name);

protected:
    explicit TsRfGeom(Kind kind) : mKind(kind) {}
    TsRfGeom(const TsRfGeom&) = default;
    virtual Tsrn::ErrorStatus writeOwn(TsDbDwgFiler*, int) const { return Tsrn::eOk; }
    virtual Tsrn::ErrorStatus readOwn(TsDbDwgFiler*, int) { return Tsrn::eOk; }

private:
    Kind mKind;
    std::string mResolver;
    TsDbObjectId mSource;
    std::int32_t mKey = 0;
    std::vector<TsDbObjectId> mPath;
    TsDbObjectId mResolverObject;
    Geometry mGeometry;
    bool mDetached = false;
};

class TsRfPoint : public TsRfGeom {
public:
    TsRfPoint() : TsRfGeom(kPoint) {}
    TsGePoint3d point() const { return geometry().start; }
    std::unique_ptr<TsRfGeom> clone() const override { return std::make_unique<TsRfPoint>(*this); }
};

// A plane: `start` a point of it, `normal` its normal, `majorAxis` its x direction.
class TsRfPlane : public TsRfGeom {
public:
    TsRfPlane() : TsRfGeom(kPlane) {}
    TsGePoint3d origin() const { return geometry().start; }
    TsGeVector3d normal() const { return geometry().normal; }
    std::unique_ptr<TsRfGeom> clone() const override { return std::make_unique<TsRfPlane>(*this); }
};

class TsRfLine : public TsRfGeom {
public:
    TsRfLine() : TsRfGeom(kLine) {}
    TsGePoint3d startPoint() const { return geometry().start; }
    TsGePoint3d endPoint() const { return geometry().end; }
    std::unique_ptr<TsRfGeom> clone() const override { return std::make_unique<TsRfLine>(*this); }
};

class TsRfCircArc : public TsRfGeom {
public:
    TsRfCircArc() : TsRfGeom(kCircArc) {}
    TsGePoint3d center() const { return geometry().start; }
    double radius() const { return geometry().radius; }
    std::unique_ptr<TsRfGeom> clone() const override { return std::make_unique<TsRfCircArc>(*this); }
};

class TsRfEllipse : public TsRfGeom {
public:
    TsRfEllipse() : TsRfGeom(kEllipse) {}
    TsGePoint3d center() const { return geometry().start; }
    std::unique_ptr<TsRfGeom> clone() const override { return std::make_unique<TsRfEllipse>(*this); }
};

// A point of a referenced line: its start (inferred point type 1) or its end (2).
class TsRfPointLine : public TsRfGeom {
public:
    TsRfPointLine() : TsRfGeom(kPointLine) {}
    TsRfPointLine(const TsRfPointLine& other);
    // Takes a copy of the line; false for a point type other than 1 or 2.
    bool setRefGeom(const TsRfLine& line, int inferredPointType);
    int inferredPointType() const { return mType; }
    const TsRfLine* line() const { return mLine.get(); }
    TsGePoint3d point() const { return geometry().start; }
    bool evaluate() override;
    std::unique_ptr<TsRfGeom> clone() const override { return std::make_unique<TsRfPointLine>(*this); }

protected:
    Tsrn::ErrorStatus writeOwn(TsDbDwgFiler* filer, int scopeVersion) const override;
    Tsrn::ErrorStatus readOwn(TsDbDwgFiler* filer, int scopeVersion) override;

private:
    std::unique_ptr<TsRfLine> mLine;
    int mType = 1;
};

// A point on an unbounded line: from where it meets another line, along the
// unbounded line's direction (reversed when asked), as far as the other
// line's start (inferred point type 1) or end (2) lies from there; the other
// line's ends are exchanged when it is marked reversed. Parallel lines give
// no point.
class TsRfPointLnUBLn : public TsRfGeom {
public:
    TsRfPointLnUBLn() : TsRfGeom(kPointLnUBLn) {}
    TsRfPointLnUBLn(const TsRfPointLnUBLn& other);
    // Takes copies of both lines; false for a point type other than 1 or 2
    // or lines that do not meet.
    bool setRefGeom(const TsRfLine& other, bool otherReversed, const TsRfLine& unbounded, bool unboundedReversed,
                    int inferredPointType);
    TsGePoint3d point() const { return geometry().start; }
    bool evaluate() override;
    std::unique_ptr<TsRfGeom> clone() const override { return std::make_unique<TsRfPointLnUBLn>(*this); }

protected:
    Tsrn::ErrorStatus writeOwn(TsDbDwgFiler* filer, int scopeVersion) const override;
    Tsrn::ErrorStatus readOwn(TsDbDwgFiler* filer, int scopeVersion) override;

private:
    bool place();
    std::unique_ptr<TsRfLine> mOther, mUnbounded;
    bool mOtherReversed = false, mUnboundedReversed = false;
    int mType = 1;
};
