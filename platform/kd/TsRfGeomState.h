#pragma once
// The last answer of a geometric resolver: a point, two points of a line, a
// circular arc or an elliptical arc. The resolver compares each new answer
// with it (`isEqual`) and takes the new one when they differ (`set`); the
// changed mark tells the referencing drawing that the geometry moved since it
// last looked. States file themselves with their kind first.
#include <tsdb/TsrnErrorStatus.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeEllipArc3d.h>
#include <tsge/TsGePoint3d.h>

#include <memory>

class TsDbDwgFiler;
class TsGeMatrix3d;

class TsRfGeomState {
public:
    enum Kind : int {
        kPoint = 1,
        kLine = 2,
        kCircArc = 3,
        kEllipse = 4
    };
    virtual ~TsRfGeomState();
    Kind kind() const { return mKind; }
    // Same kind and the same geometry within the host's global tolerance.
    virtual bool isEqual(const TsRfGeomState& other) const = 0;
    // Takes the other's geometry; TsMe::eWrongObject for a state of another kind.
    int set(const TsRfGeomState& other);
    virtual std::unique_ptr<TsRfGeomState> clone() const = 0;
    virtual void transformBy(const TsGeMatrix3d& m) = 0;

    bool isChanged() const { return mChanged; }
    void setChanged(bool changed) { mChanged = changed; }

    Tsrn::ErrorStatus write(TsDbDwgFiler* filer) const;
    // A new state of the kind read; an unknown kind or a non-finite value is refused.
    static Tsrn::ErrorStatus read(TsDbDwgFiler* filer, std::unique_ptr<TsRfGeomState>& out);

protected:
    explicit TsRfGeomState(Kind kind) : mKind(kind) {}
    TsRfGeomState(const TsRfGeomState&) = default;
    virtual void assign(const TsRfGeomState& other) = 0;
    virtual void writeOwn(TsDbDwgFiler* filer) const = 0;
    virtual bool readOwn(TsDbDwgFiler* filer) = 0;

private:
    Kind mKind;
    bool mChanged = false;
};

class TsRfPointState : public TsRfGeomState {
public:
    TsRfPointState() : TsRfGeomState(kPoint) {}
    explicit TsRfPointState(const TsGePoint3d& p) : TsRfGeomState(kPoint), mPoint(p) {}
    const TsGePoint3d& point() const { return mPoint; }
    bool isEqual(const TsRfGeomState& other) const override;
    std::unique_ptr<TsRfGeomState> clone() const override { return std::make_unique<TsRfPointState>(*this); }
    void transformBy(const TsGeMatrix3d& m) override
    {
        mPoint.transformBy(m);
    }

protected:
    void assign(const TsRfGeomState& other) override;
    void writeOwn(TsDbDwgFiler* filer) const override;
    bool readOwn(TsDbDwgFiler* filer) override;

private:
    TsGePoint3d mPoint;
};

class TsRfLineState : public TsRfGeomState {
public:
    TsRfLineState() : TsRfGeomState(kLine) {}
    TsRfLineState(const TsGePoint3d& p1, const TsGePoint3d& p2) : TsRfGeomState(kLine), mP1(p1), mP2(p2) {}
    const TsGePoint3d& point1() const { return mP1; }
    const TsGePoint3d& point2() const { return mP2; }
    bool isEqual(const TsRfGeomState& other) const override;
    std::unique_ptr<TsRfGeomState> clone() const override { return std::make_unique<TsRfLineState>(*this); }
    void transformBy(const TsGeMatrix3d& m) override
    {
        mP1.transformBy(m);
        mP2.transformBy(m);
    }

protected:
    void assign(const TsRfGeomState& other) override;
    void writeOwn(TsDbDwgFiler* filer) const override;
    bool readOwn(TsDbDwgFiler* filer) override;

private:
    TsGePoint3d mP1, mP2;
};

class TsRfCircArcState : public TsRfGeomState {
public:
    TsRfCircArcState() : TsRfGeomState(kCircArc) {}
    explicit TsRfCircArcState(const TsGeCircArc3d& arc) : TsRfGeomState(kCircArc), mArc(arc) {}
    const TsGeCircArc3d& arc() const { return mArc; }
    bool isEqual(const TsRfGeomState& other) const override;
    std::unique_ptr<TsRfGeomState> clone() const override { return std::make_unique<TsRfCircArcState>(*this); }
    void transformBy(const TsGeMatrix3d& m) override
    {
        mArc.transformBy(m);
    }

protected:
    void assign(const TsRfGeomState& other) override;
    void writeOwn(TsDbDwgFiler* filer) const override;
    bool readOwn(TsDbDwgFiler* filer) override;

private:
    TsGeCircArc3d mArc;
};

class TsRfEllipseState : public TsRfGeomState {
public:
    TsRfEllipseState() : TsRfGeomState(kEllipse) {}
    explicit TsRfEllipseState(const TsGeEllipArc3d& arc) : TsRfGeomState(kEllipse), mArc(arc) {}
    const TsGeEllipArc3d& ellipse() const { return mArc; }
    bool isEqual(const TsRfGeomState& other) const override;
    std::unique_ptr<TsRfGeomState> clone() const override { return std::make_unique<TsRfEllipseState>(*this); }
    void transformBy(const TsGeMatrix3d& m) override
    {
        mArc.transformBy(m);
    }

protected:
    void assign(const TsRfGeomState& other) override;
    void writeOwn(TsDbDwgFiler* filer) const override;
    bool readOwn(TsDbDwgFiler* filer) override;

private:
    TsGeEllipArc3d mArc;
};
