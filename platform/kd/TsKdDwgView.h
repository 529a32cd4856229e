#pragma once
// A drawing view of a part and what it displays. The view looks along its
// direction with its x axis across it; its display holds the curves the hidden-line
// projection of the viewed object's body gives (TsKdViewUpdate.h fills it, keeping
// the keys of curves whose source survives). A view maps model space to its paper
// space by one matrix (paper x and y are the first two coordinates, the third is
// depth); the inverse maps a paper point (x, y, 0) back onto the view's plane.
#include <tsdb/TsDbObject.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "TsKdCustomCenterline.h"
#include "TsKdViewEntity.h"
#include "VPClipper.h"

#include <string>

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
    TsKdViewEntity* searchForId(std::int32_t key) const { return findViewEntity(key); }
    // Replaces the entities: each keeps the key given with it (0: the next key).
    void replaceViewEntities(std::vector<std::pair<std::int32_t, std::unique_ptr<TsKdViewEntity>>> entities);
    std::int32_t nextKey() const { return mNextKey; }
    const TsKdDwgView* view() const { return mView; }

private:
    friend class TsKdDwgView;
    TsKdDwgView* mView;
    std::vector<std::unique_ptr<TsKdViewEntity>> mEntities;
    std::int32_t mNextKey = 1;
};

class TsKdSection;

class TsKdDwgView : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsKdDwgView);

    TsKdDwgView();
    ~TsKdDwgView() override;

    // How hidden curves are found: the exact method, or the mesh-based one when asked.
    enum HlrMethod : std::int32_t {
        kHlrExact = 0,
        kHlrPolygonal = 1
    };
    // A short name of the kind for listings ("base", "projected", "auxiliary", "iso").
    virtual const char* kindName() const { return "view"; }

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
    // Toward the viewer (against the view direction), and the view's x axis with it.
    TsGeVector3d getZDirection() const { return -mDirection; }
    void getXZDirections(TsGeVector3d& x, TsGeVector3d& z) const;
    // Places the view: looking along `direction` with `xAxis` across it (square to it),
    // the model point `modelReference` at `paperReference` on the sheet, at `scale`.
    // False (nothing changed) for numbers not finite, axes of no length or not square,
    // a scale not in (0, 1e6]; sets the model-to-paper matrix.
    bool setPlacement(const TsGeVector3d& direction, const TsGeVector3d& xAxis, double scale,
                      const TsGePoint3d& modelReference, const TsGePoint3d& paperReference);
    double scale() const { return mScale; }
    TsGePoint3d modelReference() const { return mModelRef; }
    TsGePoint3d referencePoint() const { return mPaperRef; }
    TsGePoint3d labelPosition() const { return mPaperRef + TsGeVector3d(0, -mLabelOffset, 0); }
    // The layout (a paper-space record of the drawing) the view lies on.
    TsDbObjectId getLayoutId() const { return mLayout; }
    TsDbObjectId getSheet() const { return mLayout; }
    void setLayoutId(const TsDbObjectId& layout);
    // The base view this view derives from (itself for a base view).
    TsDbObjectId baseView() const { return mBase.isNull() ? objectId() : mBase; }
    void setBaseView(const TsDbObjectId& base);

    // Flags of the view.
    int hiddenLineMode() const { return mHiddenMode; }
    void setHiddenLineMode(int mode);
    bool tangentEdges() const { return mTangent; }
    void setTangentEdges(bool on);
    HlrMethod hlrMethod() const { return mMethod; }
    void setHlrMethod(HlrMethod m);
    bool noAnnotation() const { return mNoAnnotation; }
    void setNoAnnotation(bool on);
    bool threadDisplay() const { return mThreads; }
    void setThreadDisplay(bool on);
    bool automaticCenterLines() const { return mAutoCenterLines; }
    void setAutomaticCenterLines(bool on);
    int displayKind() const { return mDisplayKind; }
    void setDisplayKind(int kind);
    bool suppressHiddenLines() const { return mSuppressHidden; }
    void setSuppressHiddenLines(bool on);
    std::uint8_t externalEndLine() const { return mEndLine; }
    void setExternalEndLine(std::uint8_t b);
    // Whether the view shows hidden lines: a hidden-line setting, or display kind 1 or 2.
    bool showsHiddenLines() const { return mHiddenMode != 0 || mDisplayKind == 1 || mDisplayKind == 2; }
    // Counts the updates the view has had.
    int getLastUpdateSchema() const { return mUpdates; }
    void noteUpdated();
    // The section that cuts the view's bodies (null: none). A section view is a
    // projected view of its parent; a breakout sections the view it was made in.
    bool isSectioned() const { return !mSection.isNull(); }
    // The orientation a base view follows (TsKdBaseViewOr.h; null: none): each
    // update asks it to follow the model and turns the view to its axes. The view
    // owns it.
    TsDbObjectId viewOrientation() const { return mOrientation; }
    void setViewOrientation(const TsDbObjectId& orientation);
    TsDbObjectId getSection() const { return mSection; }
    void setSection(const TsDbObjectId& section);
    // What the last sectioned projection hatched (cut faces facing the viewer: their
    // regions and area) and, when the cut failed or cut nothing, why (filed).
    int hatchRegions() const { return mHatchRegions; }
    double hatchArea() const { return mHatchArea; }
    const std::string& sectionNote() const { return mSectionNote; }
    void setHatch(int regions, double area, const std::string& note);
    // The hatch lines the sheet draws over the hatched faces (model space, on them).
    const std::vector<std::pair<TsGePoint3d, TsGePoint3d>>& hatchLines() const { return mHatchLines; }
    void setHatchLines(std::vector<std::pair<TsGePoint3d, TsGePoint3d>> lines);
    // Why the last update failed (empty when it did not); not filed.
    const std::string& lastUpdateError() const { return mLastError; }
    void setLastUpdateError(const std::string& why) { mLastError = why; }
    // What the view was last cut along (TsKdSectionFollow.h): a note kept beside the
    // view, not filed and not undone, forgotten when the view is read back (empty:
    // not known).
    const std::vector<double>& cutSignature() const { return mCutSignature; }
    void noteCutSignature(std::vector<double> signature) const { mCutSignature = std::move(signature); }
    // Model space to paper space for points and vectors.
    TsGeVector3d modelToPaper(const TsGeVector3d& v) const { return mToPaper * v; }
    // The centre lines the person drew on the view, in the order drawn (filed); those
    // of one body are numbered in that order from 0.
    const std::vector<TsKdCustomCenterline>& customCenterlines() const { return mCustomCl; }
    std::vector<TsKdCustomCenterline> customCenterlines(const TsDbObjectId& body) const;
    // False (nothing changed) for one that is not valid or has no body.
    bool addCustomCenterline(const TsKdCustomCenterline& cl);
    // False (nothing changed) for an index out of range.
    bool removeCustomCenterline(std::size_t index);
    bool needsUpdate() const { return mNeedsUpdate; }
    void setNeedsUpdate(bool on = true);
    // The model object the view shows (null for a view made from edges alone).
    TsDbObjectId viewedObject() const { return mViewed; }
    void setViewedObject(const TsDbObjectId& object);
    // The view's entity filter (a TsKdViewEntityFilter the view owns), null for a view
    // of the object it was made of.
    TsDbObjectId getFilter() const { return mFilter; }
    void setFilter(const TsDbObjectId& filter);
    // The host dimensions of the client dimensions the view shows.
    const std::vector<TsDbObjectId>& clientDimensions() const { return mClientDims; }
    void setClientDimensions(std::vector<TsDbObjectId> dimensions);
    // The paper-space dimensions on the view's layout that show them (TsKdPaperDims.h).
    const std::vector<TsDbObjectId>& paperDimensions() const { return mPaperDims; }
    void setPaperDimensions(std::vector<TsDbObjectId> dimensions);

    // Where the view shows its curves on the sheet: false for the whole sheet; a
    // kind that shows only part of its projection (a detail's circle, a broken
    // view's pieces) gives its sub-viewports, in the sheet coordinates of the
    // view's own mapping (empty: damaged, nothing can be shown).
    virtual bool getViewports(std::vector<VPClipper::Viewport>&) const { return false; }
    virtual int numSubviews() const { return 1; }
    // Where a model point shown in sub-view `subView` lies on the sheet.
    virtual TsGePoint3d wcsToSubviewPsdcs(const TsGePoint3d& p, int /*subView*/) const { return modelToPaper(p); }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    // A copy of the view cuts as the view does: its own section is cloned along
    // (the section's clone takes its cut as the section's kind says) and follows
    // the copy; the symbol stays with the original's section. A section another
    // view holds is shared.
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary = 1) const override;

protected:
    // The view's annotations go (and come back) with it.
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // A kind's own fields, filed after the view's.
    virtual void writeKind(TsDbDwgFiler*) const {}
    virtual Tsrn::ErrorStatus readKind(TsDbDwgFiler*) { return Tsrn::eOk; }

private:
    TsDbObjectId mParent, mBase, mLayout;
    TsGeMatrix3d mOrient, mToPaper;
    TsGeVector3d mDirection{0, 0, -1}, mXAxis{1, 0, 0};
    double mScale = 1, mLabelOffset = 10;
    TsGePoint3d mModelRef, mPaperRef;
    bool mNeedsUpdate = false;
    TsKdDwgViewDisplay mDisplay;
    TsDbObjectId mViewed, mFilter;
    std::vector<TsDbObjectId> mClientDims, mPaperDims;
    int mHiddenMode = 1;
    bool mTangent = false;
    HlrMethod mMethod = kHlrExact;
    bool mNoAnnotation = false, mThreads = false, mAutoCenterLines = false, mSuppressHidden = false;
    int mDisplayKind = 0;
    std::uint8_t mEndLine = 0;
    int mUpdates = 0;
    std::string mLastError;
    mutable std::vector<double> mCutSignature;
    TsDbObjectId mSection;
    TsDbObjectId mOrientation;
    int mHatchRegions = 0;
    double mHatchArea = 0;
    std::string mSectionNote;
    std::vector<std::pair<TsGePoint3d, TsGePoint3d>> mHatchLines;
    std::vector<TsKdCustomCenterline> mCustomCl;
};

// A view of model objects placed by the person (direction, scale, place).
class TsKdBaseView : public TsKdDwgView {
    TSRX_DECLARE_MEMBERS(TsKdBaseView);
    const char* kindName() const override { return "base"; }
};

// A view projected from its parent to one side (drafting's third-angle placing).
class TsKdOrthoView : public TsKdDwgView {
    TSRX_DECLARE_MEMBERS(TsKdOrthoView);
    // The side of the parent the view lies on.
    enum Side : std::int32_t {
        kRight = 1,
        kLeft = 2,
        kAbove = 3,
        kBelow = 4
    };
    const char* kindName() const override { return "projected"; }
    Side side() const { return mSide; }
    void setSide(Side s);

protected:
    void writeKind(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus readKind(TsDbDwgFiler* filer) override;

private:
    Side mSide = kBelow;
};

// A view looking square to a parent's edge or at a typed angle in the parent's plane.
class TsKdAuxView : public TsKdDwgView {
    TSRX_DECLARE_MEMBERS(TsKdAuxView);
    const char* kindName() const override { return "auxiliary"; }
    double angle() const { return mAngle; }
    void setAngle(double a);

protected:
    void writeKind(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus readKind(TsDbDwgFiler* filer) override;

private:
    double mAngle = 0;
};

// An isometric view from one corner of the parent's model (isometric views carry no
// annotations).
class TsKdIsoView : public TsKdDwgView {
    TSRX_DECLARE_MEMBERS(TsKdIsoView);
    const char* kindName() const override { return "iso"; }
    int corner() const { return mCorner; }
    void setCorner(int c);

protected:
    void writeKind(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus readKind(TsDbDwgFiler* filer) override;

private:
    int mCorner = 1;
};
