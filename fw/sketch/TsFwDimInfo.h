#pragma once
// How the host dimension entity of a sketch dimension looked: its display
// properties, text, style and style overrides, the part and parameter that
// drive it, and per host class its defining points. Kept by value in its
// dimension, so the entity can be made again after it was erased, hidden or
// copied into another drawing.
#include "depmgr/FwStatus.h"
#include "part/TsFwEntityInfo.h"

#include <tsdb/ResBufList.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>

#include <memory>
#include <string>

class TsDbDimension;
class TsDbObject;
class TsFwParam;
class TsFwPart;

class TsFwDimInfo : public TsFwEntityInfo {
public:
    TsFwDimInfo() = default;
    TsFwDimInfo(const TsFwDimInfo& other);
    // Keeps this info's own overrides, drawing-view flag, part and parameter.
    TsFwDimInfo& operator=(const TsFwDimInfo& other);
    virtual ~TsFwDimInfo() = default;
    virtual std::unique_ptr<TsFwDimInfo> clone() const = 0;

    // Records the host dimension for use in `database` (the entity's own
    // without one): 5000 for an entity of another class.
    virtual Fw::Status capture(TsDbEntity* entity, TsDbDatabase* database);
    // Applies the record to a host dimension of the matching class (open for
    // write): 5000 for another class, or when the part or parameter is unset
    // (everything else applied).
    virtual Fw::Status restore(TsDbEntity* entity);
    // Resets the record to the kind's placeholder geometry with the part and parameter.
    virtual Fw::Status recoverWithPartParam(const DbRef<TsFwPart>& part, const DbRef<TsFwParam>& parameter);
    Fw::Status setPartParam(const DbRef<TsFwPart>& part, const DbRef<TsFwParam>& parameter);
    // A new host dimension from the record, appended to the block record
    // `owner`; null when none could be made or appended (or no owner given).
    DbRef<TsDbDimension> makeDimension(const TsDbObjectId& owner);
    void textPosition(TsGePoint3d& point) const { point = mTextPosition; }

    // Copies the source's look (not its drawing-view flag) with the part and
    // parameter given for the copy.
    void replicateDimInfo(const TsFwDimInfo& source, const TsDbObjectId& part, const TsDbObjectId& parameter);

    using TsFwEntityInfo::dwgInFields;
    using TsFwEntityInfo::dwgOutFields;
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version, TsDbDatabase* database);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase* database) const;
    void getHardPointersForWblockClone(std::vector<TsDbObjectId>& ids) const override;

    const DbRef<TsFwPart>& part() const { return mPart; }
    const DbRef<TsFwParam>& parameter() const { return mParam; }
    const std::string& text() const { return mText; }
    const TsDbObjectId& dimensionStyle() const { return mStyle; }
    const ResBufList& overrides() const { return mOverrides; }
    bool drawingView() const { return mDrawingView; }
    // Whether drawing views may show the dimension.
    void setDrawingView(bool on) { mDrawingView = on; }
    bool hasLastUpdateMatrix() const { return mHasMatrix; }
    // The engine's last-update matrix kept for the host dimension; null when none.
    const TsGeMatrix3d* lastUpdateMatrix() const { return mHasMatrix ? mMatrix.get() : nullptr; }

    // The engine's update state of the host dimension: only the kinds whose
    // host class the engine updates (aligned, radial, ordinate) keep it; for
    // any other dimension class these change nothing.
    virtual void captureLastUpdateMatrix(const TsDbDimension*) {}
    virtual void restoreLastUpdateMatrix(TsDbDimension*) const {}

protected:
    // A new, non-database host dimension of the subclass's class.
    virtual TsDbDimension* createDimension() const = 0;
    virtual bool matches(const TsDbEntity* entity) const = 0;
    // The subclass's own fields from and to the entity, and their filing.
    virtual void captureOwn(const TsDbDimension* dimension) = 0;
    virtual void restoreOwn(TsDbDimension* dimension) const = 0;
    virtual void placeholder() = 0;
    virtual void fileOut(TsDbDwgFiler* filer) const = 0;
    virtual void fileIn(TsDbDwgFiler* filer) = 0;
    virtual void copyOwn(const TsFwDimInfo& source) = 0;
    // The engine dimension's state taken into the record and given back.
    template <class Klvx>
    void captureUpdateOf(const TsDbDimension* dimension);
    template <class Klvx>
    void restoreUpdateTo(TsDbDimension* dimension) const;

    TsDbObjectId mStyle;

private:
    void copyLook(const TsFwDimInfo& other);
    void applyDimstyleOverrides(TsDbDimension* dimension) const;

    TsGeVector3d mNormal{0.0, 0.0, 0.0};
    TsGePoint3d mTextPosition;
    std::string mText;
    double mTextRotation = 0.0;
    bool mDefaultTextPosition = true;
    double mHorizontalRotation = 0.0;
    ResBufList mOverrides; // the dimension's "TSRN" extended data
    bool mDrawingView = true;
    DbRef<TsFwPart> mPart;
    DbRef<TsFwParam> mParam;
    bool mHasMatrix = false;
    std::unique_ptr<TsGeMatrix3d> mMatrix;
};

// Declares a dimension info for one host dimension class.
#define FW_DIM_INFO_MEMBERS_(CLASS)                                                       \
public:                                                                                   \
    CLASS() = default;                                                                    \
    std::unique_ptr<TsFwDimInfo> clone() const override { return std::make_unique<CLASS>(*this); } \
                                                                                          \
protected:                                                                                \
    TsDbDimension* createDimension() const override;                                     \
    bool matches(const TsDbEntity* entity) const override;                               \
    void captureOwn(const TsDbDimension* dimension) override;                            \
    void restoreOwn(TsDbDimension* dimension) const override;                            \
    void placeholder() override;                                                          \
    void fileOut(TsDbDwgFiler* filer) const override;                                    \
    void fileIn(TsDbDwgFiler* filer) override;                                           \
    void copyOwn(const TsFwDimInfo& source) override;

class TsFwAlignedDimInfo : public TsFwDimInfo {
    FW_DIM_INFO_MEMBERS_(TsFwAlignedDimInfo)

public:
    void captureLastUpdateMatrix(const TsDbDimension* dimension) override;
    void restoreLastUpdateMatrix(TsDbDimension* dimension) const override;

protected:
    TsGePoint3d mXLine1, mXLine2, mDimLine;
    double mOblique = 0.0;

public:
    void setDefiningPoints(const TsGePoint3d& xLine1, const TsGePoint3d& xLine2, const TsGePoint3d& dimLine,
                           double oblique)
    {
        mXLine1 = xLine1, mXLine2 = xLine2, mDimLine = dimLine, mOblique = oblique;
    }
};

class TsFwRotatedDimInfo : public TsFwDimInfo {
    FW_DIM_INFO_MEMBERS_(TsFwRotatedDimInfo)
    TsGePoint3d mXLine1, mXLine2, mDimLine;
    double mOblique = 0.0;
    double mRotation = 0.0;

public:
    void getDefiningPoints(TsGePoint3d& xLine1, TsGePoint3d& xLine2, TsGePoint3d& dimLine, double& oblique) const
    {
        xLine1 = mXLine1, xLine2 = mXLine2, dimLine = mDimLine, oblique = mOblique;
    }
};

class TsFwRadialDimInfo : public TsFwDimInfo {
    FW_DIM_INFO_MEMBERS_(TsFwRadialDimInfo)

public:
    void captureLastUpdateMatrix(const TsDbDimension* dimension) override;
    void restoreLastUpdateMatrix(TsDbDimension* dimension) const override;

protected:
    TsGePoint3d mCenter, mChord;
    double mLeaderLength = 0.0;
};

class TsFwDiametricDimInfo : public TsFwDimInfo {
    FW_DIM_INFO_MEMBERS_(TsFwDiametricDimInfo)
    TsGePoint3d mChord, mFarChord;
    double mLeaderLength = 0.0;
};

class TsFw2LineAngularDimInfo : public TsFwDimInfo {
    FW_DIM_INFO_MEMBERS_(TsFw2LineAngularDimInfo)
    TsGePoint3d mLine1Start, mLine1End, mLine2Start, mLine2End, mArc;
};

class TsFwOrdinateDimInfo : public TsFwDimInfo {
    FW_DIM_INFO_MEMBERS_(TsFwOrdinateDimInfo)

public:
    void captureLastUpdateMatrix(const TsDbDimension* dimension) override;
    void restoreLastUpdateMatrix(TsDbDimension* dimension) const override;

protected:
    bool mUsesXAxis = true;
    TsGePoint3d mOrigin, mDefining, mLeaderEnd;
};

#undef FW_DIM_INFO_MEMBERS_
