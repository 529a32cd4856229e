#pragma once
// A drawing view of a part and what it displays. The stand-in projects
// nothing: the view's projected edges (lines and circles, in the part's model
// coordinates) are those its maker adds to the display, and they change only
// when set. A view maps model space to its paper space by one matrix (paper x
// and y are the first two coordinates, the third is depth); the inverse maps
// a paper point (x, y, 0) back onto the view's plane in model space.
#include <tsdb/TsDbObject.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <cstdint>
#include <memory>
#include <vector>

class TsKdDwgView;
class TsKdDwgViewDisplay;

// One projected entity of a view's display; its key names it inside the view.
class TsKdViewEntity {
public:
    virtual ~TsKdViewEntity() = default;
    std::int32_t key() const { return mKey; }
    const TsKdDwgView* view() const;

protected:
    TsKdViewEntity() = default;

private:
    friend class TsKdDwgViewDisplay;
    friend class TsKdDwgView;
    std::int32_t mKey = 0;
    const TsKdDwgViewDisplay* mDisplay = nullptr;
};

class TsKdViewEdgeLine : public TsKdViewEntity {
public:
    TsKdViewEdgeLine(const TsGePoint3d& start, const TsGePoint3d& end) : mStart(start), mEnd(end) {}
    TsGePoint3d startPoint() const { return mStart; }
    TsGePoint3d endPoint() const { return mEnd; }
    TsGePoint3d midPoint() const { return mStart + (mEnd - mStart) * 0.5; }
    void set(const TsGePoint3d& start, const TsGePoint3d& end) { mStart = start, mEnd = end; }

private:
    TsGePoint3d mStart, mEnd;
};

class TsKdViewEdgeCircle : public TsKdViewEntity {
public:
    TsKdViewEdgeCircle(const TsGePoint3d& center, double radius, const TsGeVector3d& normal = {0, 0, 1})
        : mCenter(center), mRadius(radius), mNormal(normal)
    {}
    TsGePoint3d centerPoint() const { return mCenter; }
    double radius() const { return mRadius; }
    TsGeVector3d normal() const { return mNormal; }
    void setCenter(const TsGePoint3d& c) { mCenter = c; }

private:
    TsGePoint3d mCenter;
    double mRadius;
    TsGeVector3d mNormal;
};

class TsKdDwgViewDisplay {
public:
    explicit TsKdDwgViewDisplay(TsKdDwgView* view) : mView(view) {}
    TsKdDwgViewDisplay(const TsKdDwgViewDisplay&) = delete;
    TsKdDwgViewDisplay& operator=(const TsKdDwgViewDisplay&) = delete;
    // Entities in the order they were added.
    void getViewEntities(std::vector<TsKdViewEntity*>& out) const;
    // Takes the entity and gives it the next key (answered); the view must be open for write.
    std::int32_t addViewEntity(std::unique_ptr<TsKdViewEntity> entity);
    TsKdViewEntity* findViewEntity(std::int32_t key) const;
    const TsKdDwgView* view() const { return mView; }

private:
    friend class TsKdDwgView;
    TsKdDwgView* mView;
    std::vector<std::unique_ptr<TsKdViewEntity>> mEntities;
    std::int32_t mNextKey = 1;
};

class TsKdDwgView : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsKdDwgView);

    TsKdDwgView();
    ~TsKdDwgView() override;

    TsDbObjectId parentView() const { return mParent; }
    void setParentView(const TsDbObjectId& parent);
    // The display; entities added through it change the view (open it for write).
    TsKdDwgViewDisplay* getDisplay() { return &mDisplay; }
    const TsKdDwgViewDisplay* getDisplay() const { return &mDisplay; }
    // From the geometry a reference names (the part's coordinates) to the view's model space.
    TsGeMatrix3d getViewOrientTransform() const { return mOrient; }
    void setViewOrientTransform(const TsGeMatrix3d& m);
    // Model space to the view's paper space; false (nothing set) for a singular matrix.
    bool setModelToPaper(const TsGeMatrix3d& m);
    TsGeMatrix3d modelToPaper() const { return mToPaper; }
    TsGePoint3d modelToPaper(const TsGePoint3d& p) const;
    TsGePoint3d paperToModel(const TsGePoint3d& p) const;
    // The direction the view looks along, in model space.
    TsGeVector3d viewDirection() const { return mDirection; }
    void setViewDirection(const TsGeVector3d& d);
    bool needsUpdate() const { return mNeedsUpdate; }
    void setNeedsUpdate(bool on);
    // The model object the view shows (null for a view made from edges alone).
    TsDbObjectId viewedObject() const { return mViewed; }
    void setViewedObject(const TsDbObjectId& object);
    // The host dimensions of the client dimensions the view shows.
    const std::vector<TsDbObjectId>& clientDimensions() const { return mClientDims; }
    void setClientDimensions(std::vector<TsDbObjectId> dimensions);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mParent;
    TsGeMatrix3d mOrient, mToPaper;
    TsGeVector3d mDirection{0, 0, -1};
    bool mNeedsUpdate = false;
    TsKdDwgViewDisplay mDisplay;
    TsDbObjectId mViewed;
    std::vector<TsDbObjectId> mClientDims;
};
