#pragma once
// The surface cut: trims the part with a host surface body made elsewhere in the drawing
// (cut: keeps the side the surface faces; unite: adds the region the surface bounds).
// It keeps a reference to the surface, a cached copy of its kernel body (filed, and used
// whenever the surface is gone or unreadable), the placement under which the surface
// lies relative to the part, and optionally a sketched work point whose frame carries
// the surface. While consumed, the surface is hidden in the block that owns the part and
// watched by a `TsFwSurfCutReactor`.
#include "feature/localmod/TsFwLocalModFeat.h"

#include <gkr/outcome.h>
#include <gkr/position.h>
#include <gkr/vector.h>

#include <tsge/TsGeMatrix3d.h>

#include <memory>

class BODY;
class TsDbBody;
class TsFwComputeContext;
class TsFwSurfCutReactor;
class TsFwWorkPointSketch;

class TsFwSurfCut : public TsFwLocalModFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSurfCut);

    enum OperationType : std::uint8_t { kCut = 1, kUnite = 2 };
    static constexpr Fw::Status kFailed = Fw::Status(5000);
    static constexpr Fw::Status kKernelFailed = Fw::Status(5001);
    static constexpr Fw::Status kInvalidSurface = Fw::Status(5012);
    static constexpr Fw::Status kNoIntersection = Fw::Status(5053);
    static constexpr std::uint8_t kModifiedBit = 1;
    static constexpr std::uint8_t kErasedBit = 2;

    TsFwSurfCut();
    // The placement is the active part instance's transform (a surface picked in the
    // drawing lies under it); a set point gives the frame.
    TsFwSurfCut(const DbRef__TsFwPart& part, const TsDbObjectId& surface, int reversed, OperationType operation,
                const TsDbObjectId& surfCutPoint);
    ~TsFwSurfCut() override;

    // A new surface cut in the drawing: added, tied to its point, the surface watched
    // and marked. 5012 for a surface that is not a sheet or solid body entity.
    static Fw::Status make(const DbRef__TsFwPart& part, const TsDbObjectId& surface, bool reversed,
                           OperationType operation, const TsDbObjectId& surfCutPoint, TsDbObjectId& made);

    const TsDbObjectId& refSurface() const { return mSurface; }
    const DbRef<TsFwWorkPointSketch>& rSurfCutPoint() const { return mPoint; }
    BODY* getBody() const { return mBody; }
    // Takes the body (write-enabled); the one stored before is deleted.
    void setBody(BODY* body);
    OperationType operationType() const { return mOperation; }
    void setOperationType(OperationType operation);
    const TsGeMatrix3d& placement() const { return mPlacement; }
    void toggleReverse() { toggleReversed(); }

    void setSurfCutModified() { setState(kModifiedBit, true); }
    void clearSurfCutModified() { setState(kModifiedBit, false); }
    bool wasSurfCutModified() const { return (mState & kModifiedBit) != 0; }
    void setSurfCutErased() { setState(kErasedBit, true); }
    void clearSurfCutErased() { setState(kErasedBit, false); }
    bool wasSurfCutErased() const { return (mState & kErasedBit) != 0; }

    void connectSurfCutFeature();
    int calcAndApplySurfaceTransform();
    bool hasFrame() const { return mFramePoint != nullptr; }

    // --- the host surface (reactor, visibility, release) ----------------------------
    void plantReactor();
    void uprootReactor();
    const TsDbObjectId& reactorId() const { return mReactor; }
    void releaseSurface();
    // The surface entity opened for read is a body (sheet or solid).
    bool surfaceIsBody() const;
    // The kernel body of the host surface, or null.
    BODY* surfaceKernelBody() const;

    // --- feature slots -----------------------------------------------------------------
    // The part back to just before the cut (model state SurfCutEdited with this cut,
    // the surface shown), then the user-interface module's operation and side: 0 when
    // taken (the update that follows brings the part forward), 5000 without the module
    // or for an operation that is neither, else the module's answer.
    Fw::Status edit(TsFwFeatureId& id) override;
    Fw::Status compute(const TsFwComputeContext& context) override;
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    void blank() override;
    void unblank(const TsGeMatrix3d& xform) override;
    void unblank() override;
    int makeActive(const TsGeMatrix3d& xform, const TsDbObjectId& owner, int flagA, int flagB) override;
    void postRestore() override;
    void getAssociatedEntities(std::vector<TsDbObjectId>& out) const override;
    Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const override;
    const char* uiName() const override;
    TsMeDBString userName() const override;
    unsigned long customFilter() const override;
    unsigned long maskBit() const override { return 0x40; }
    void list() const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    // The cut of the part body with the tool (consumed): a sheet removes what lies on
    // the side its faces point away from; a closed tool keeps what lies inside it.
    static outcome cut(BODY* tool, BODY* body);
    // True when an edge of the body is bounded by other than two face sides.
    static bool hasNonManifoldEdges(BODY* body);

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    Fw::Status computeCut(const TsFwComputeContext& context);
    // The active part instance of the current document: its transform (mirror
    // corrected) and its part.
    static TsGeMatrix3d activeInstanceTransform();
    static TsDbObjectId activePartId();
    void setState(std::uint8_t bit, bool on);
    void clearFrame();
    // The frame (P, X, Y, N) of the point's sketch plane; false without one.
    bool currentFrame(position& p, unit_vector& x, unit_vector& y, unit_vector& n) const;
    // Moves the host surface by the matrix (nothing without a body entity).
    bool transformSurface(const TsGeMatrix3d& m) const;
    // Shows or hides the surface entity; false without a body entity.
    bool setSurfaceVisible(bool visible) const;
    // A copy of the surface appended to the owner, replacing it; the reactor follows.
    bool moveSurfaceTo(const TsDbObjectId& owner);
    TsDbObjectId partOwner() const;
    Fw::Status failKernel(const outcome& r);

    TsDbObjectId mSurface;
    DbRef<TsFwWorkPointSketch> mPoint;
    BODY* mBody = nullptr;
    TsGeMatrix3d mPlacement;
    std::unique_ptr<position> mFramePoint;
    std::unique_ptr<unit_vector> mFrameX;
    std::unique_ptr<unit_vector> mFrameY;
    OperationType mOperation = kCut;
    std::uint8_t mState = 0;
    TsDbObjectId mReactor;
};

using DbRef__TsFwSurfCut = DbRef<TsFwSurfCut>;
