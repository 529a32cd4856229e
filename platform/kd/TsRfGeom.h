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
        kPointLine = 5
    };
    // What a source answers: a point (`start`), a line (`start`, `end`), a
    // circle or ellipse (`start` the centre, `radius` or major axis and ratio).
    struct Geometry {
        TsGePoint3d start, end;
        double radius = 0, ratio = 1;
        TsGeVector3d normal{0, 0, 1}, majorAxis{1, 0, 0};
    };
    using Resolver = std::function<bool(const TsRfGeom& ref, Geometry& out)>;

    virtual ~TsRfGeom();
    Kind kind() const { return mKind; }

    void setSource(const std::string& resolver, const TsDbObjectId& source, std::int32_t key,
                   std::vector<TsDbObjectId> instancePath = {});
    const std::string& resolverName() const { return mResolver; }
    const TsDbObjectId& source() const { return mSource; }
    std::int32_t key() const { return mKey; }
    const std::vector<TsDbObjectId>& instancePath() const { return mPath; }
    // Geometry as last resolved (or given).
    const Geometry& geometry() const { return mGeometry; }
    void setGeometry(const Geometry& g) { mGeometry = g; }
    // Asks the source again; false (geometry kept) without a resolver, a source
    // or after the source detached.
    virtual bool evaluate();
    // The owner of the reference was erased: the reference no longer follows
    // its source.
    void notifyErased() { mDetached = true; }
    bool isDetached() const { return mDetached; }
    void transformBy(const TsGeMatrix3d& m);

    virtual std::unique_ptr<TsRfGeom> clone() const = 0;
    // Filing: the kind first, so that `read` can make the right class.
    Tsrn::ErrorStatus write(TsDbDwgFiler* filer) const;
    static Tsrn::ErrorStatus read(TsDbDwgFiler* filer, std::unique_ptr<TsRfGeom>& out);

    static void registerResolver(const std::string& name, Resolver resolver);
    static void unregisterResolver(const std::string& name);

protected:
    explicit TsRfGeom(Kind kind) : mKind(kind) {}
    TsRfGeom(const TsRfGeom&) = default;
    virtual Tsrn::ErrorStatus writeOwn(TsDbDwgFiler*) const { return Tsrn::eOk; }
    virtual Tsrn::ErrorStatus readOwn(TsDbDwgFiler*) { return Tsrn::eOk; }

private:
    Kind mKind;
    std::string mResolver;
    TsDbObjectId mSource;
    std::int32_t mKey = 0;
    std::vector<TsDbObjectId> mPath;
    Geometry mGeometry;
    bool mDetached = false;
};

class TsRfPoint : public TsRfGeom {
public:
    TsRfPoint() : TsRfGeom(kPoint) {}
    TsGePoint3d point() const { return geometry().start; }
    std::unique_ptr<TsRfGeom> clone() const override { return std::make_unique<TsRfPoint>(*this); }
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
    Tsrn::ErrorStatus writeOwn(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus readOwn(TsDbDwgFiler* filer) override;

private:
    std::unique_ptr<TsRfLine> mLine;
    int mType = 1;
};
