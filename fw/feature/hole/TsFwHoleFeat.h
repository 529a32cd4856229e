#pragma once
// A hole of a part: drilled, counterbore or countersink; blind, to a face or
// work plane, or through; placed on a work point on a work plane or on a
// sketched work point; optionally tapped, carrying its thread's strings. Every
// size is a part parameter. Its compute builds a tool body of cylinders and
// cones with named faces (1 to 5), lays it on the placement and subtracts it
// from the part (or unites it with a pattern's collected tool body). It owns no
// profile and no computation object. Kinds and terminations it does not know
// build nothing and fail their compute.
#include "feature/TsFwVolumeFeat.h"

#include <gkr/position.h>
#include <gkr/transf.h>
#include <tsge/TsGeVector3d.h>

#include <cstdint>
#include <string>
#include <vector>

class BODY;
class FACE;
class EDGE;
class plane;
class TsFwDatumPlane;
class TsFwDatumPoint;
class TsFwFaceId;
class TsFwHoleInput;
class TsFwParam;
class TsFwPart;
class TsDbDatabase;
class TsFwWorkPointSketch;
class TsMeAuditContext;

class TsFwHoleFeat : public TsFwVolumeFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwHoleFeat);

    enum HoleType : std::uint8_t {
        kDrilled = 1,
        kCounterbore = 2,
        kCountersink = 3
    };
    // The terminations a hole uses (codes of the volume features).
    enum Termination : std::uint8_t {
        kBlind = 0,
        kToPlane = 1,
        kThrough = 2,
        kToFace = 3
    };
    enum Units : std::int32_t {
        kUnitsNotSet = -1,
        kInch = 0,
        kMillimetre = 1
    };

    // Node flag bits of holes.
    static constexpr std::uint32_t kLegacyFaceNumbering = 0x400000;
    // Hole diameters a compute accepts; a diameter outside (or not a number) is 5148.
    static constexpr double kMinDiameter = 0.0001;
    static constexpr double kMaxDiameter = 1e6;
    // Longer depths and counter sizes than this are refused as bad input (5032).
    static constexpr double kMaxLength = 1e6;
    static constexpr Fw::Status kDiameterTooSmall = Fw::Status(5148);
    static constexpr Fw::Status kNoTermination = Fw::Status(5031);

    // The nine size parameters in the order the constructors take them.
    struct Sizes {
        DbRef<TsFwParam> holeDia, holeDepth, drillPointAngle, ctDia, ctDepth, ctAngle, majorDia, tapDrillDia, tapDepth;
    };

    TsFwHoleFeat();
    // On a work point of a work plane, without a termination target (display threads on).
    TsFwHoleFeat(const DbRef__TsFwPart& part, HoleType type, int termination, const DbRef<TsFwDatumPlane>& plane,
                 const DbRef<TsFwDatumPoint>& point, int reversed, const Sizes& sizes, int tapped, int tapFull);
    // On a work point of a work plane, to a face (kept by a persistent face id) or work plane.
    TsFwHoleFeat(const DbRef__TsFwPart& part, HoleType type, int termination, const DbRef<TsFwDatumPlane>& plane,
                 const DbRef<TsFwDatumPoint>& point, int reversed, const Sizes& sizes, FACE* face,
                 const DbRef<TsFwDatumPlane>& termPlane, int tapped, int tapFull);
    // On a sketched work point.
    TsFwHoleFeat(const DbRef__TsFwPart& part, HoleType type, int termination, const DbRef<TsFwWorkPointSketch>& point,
                 int reversed, const Sizes& sizes, int tapped, int tapFull);
    TsFwHoleFeat(const DbRef__TsFwPart& part, HoleType type, int termination, const DbRef<TsFwWorkPointSketch>& point,
                 int reversed, const Sizes& sizes, FACE* face, const DbRef<TsFwDatumPlane>& termPlane, int tapped,
                 int tapFull);
    TsFwHoleFeat(const TsFwHoleFeat& other);
    TsFwHoleFeat& operator=(const TsFwHoleFeat& other);
    ~TsFwHoleFeat() override;

    // --- references and values ------------------------------------------------------
    const DbRef<TsFwDatumPlane>& getDatumPlane() const { return mDatumPlane; }
    DbRef<TsFwDatumPoint> rDatumPoint() const { return mDatumPoint; }
    DbRef<TsFwWorkPointSketch> rWorkPoint() const { return mWorkPoint; }
    DbRef<TsFwParam> rHoleDia() const { return mHoleDia; }
    DbRef<TsFwParam> rMinorDia() const { return mHoleDia; }
    DbRef<TsFwParam> rHoleDepth() const { return mHoleDepth; }
    DbRef<TsFwParam> rDrillPointAngle() const { return mDrillPointAngle; }
    DbRef<TsFwParam> rCtDia() const { return mCtDia; }
    DbRef<TsFwParam> rCtDepth() const { return mCtDepth; }
    DbRef<TsFwParam> rCtAngle() const { return mCtAngle; }
    DbRef<TsFwParam> rMajorDia() const { return mMajorDia; }
    DbRef<TsFwParam> rTapDrillDia() const { return mTapDrillDia; }
    DbRef<TsFwParam> rTapDepth() const { return mTapDepth; }
    const DbRef<TsFwFaceId>& getTermFaceId() const { return mTermFace; }
    const DbRef<TsFwDatumPlane>& getTermPlane() const { return mTermPlane; }
    // The termination face in the part's current body; null when it does not resolve.
    FACE* getTermFace() const;
    int rTerminationType() const { return mTermination; }
    HoleType getHoleType() const { return static_cast<HoleType>(mHoleType); }
    int isTapped() const { return mTapped; }
    int isTapFull() const { return mTapFull; }
    const std::string& getNominalSize() const { return mNominalSize; }
    const std::string& getDescription() const { return mDescription; }
    const std::string& getFitClass() const { return mFitClass; }
    const std::string& getThreadType() const { return mThreadType; }
    const std::string& getHoleDescription() const { return mHoleDescription; }
    const std::string& getStandard() const { return mStandard; }
    int getUnits() const { return mUnits; }
    double getPitch() const { return mPitch; }
    bool getDisplayThreads() const { return mDisplayThreads; }
    int getNValidDisplayCurves() const { return mValidDisplayCurves; }
    void resetNValidDisplayCurves() { mValidDisplayCurves = 0; }
    // The host curves that draw a tapped hole's thread lines (drawings of 6.0.0.4
    // to 6.0.0.8 stored them; they are erased once such a drawing is read).
    std::vector<TsDbObjectId>& getDisplayCurves() { return mDisplayCurves; }
    const std::vector<TsDbObjectId>& getDisplayCurves() const { return mDisplayCurves; }
    // Erases every display curve and empties the list.
    void removeDisplayCurves();
    // Thread lines of the part's tapped holes (TsFwTapHoleThreads.cpp): host circles and
    // arcs in the part's block, kept for the session only and made again from the body
    // after each update, after a drawing is opened and after undo and redo. Nothing
    // unless the part has tapped holes.
    static void displayTapHoleThreads(const DbRef<TsFwPart>& part);
    // Every part of the drawing.
    static void displayTapHoleThreads(TsDbDatabase* db);
    // One face's lines (count, at most 100, off the surface outward or inward) into the
    // list from slot `used` on, which moves past them; 5000 when the kernel or the part's
    // block fails, the list unchanged.
    static Fw::Status drawTappedHoleThreads(const DbRef<TsFwPart>& part, FACE* face, int count, bool outward,
                                            int colour, int& used, std::vector<TsDbObjectId>& curves,
                                            double& maxDiameter);
    // The number of lines for a cylinder of that length (a length that is not
    // positive counts as 1): whole turns of the pitch in the hole's units, at most 100.
    static int tapLineCount(double length, double pitch, int units, bool metricDrawing);
    // Thread line entities the hole shows now.
    int threadLineEntities() const;
    // The thread size name of the major diameter in the thread tables of the
    // hole's units (the diameter as "%g" when no size matches); the major
    // diameter's evaluation status, the name unchanged, when it has no value.
    Fw::Status computeNominalSize();
    bool isReversed() const { return isFlagBitOn(kReversed); }
    bool hasLegacyFaceNumbering() const { return isFlagBitOn(kLegacyFaceNumbering); }

    // Setters record undo and store; they connect or disconnect nothing.
    void setDatumPlane(const DbRef<TsFwDatumPlane>& plane);
    void setDatumPoint(const DbRef<TsFwDatumPoint>& point);
    void setWorkPoint(const DbRef<TsFwWorkPointSketch>& point);
    void setTermPlane(const DbRef<TsFwDatumPlane>& plane);
    void setTermFace(const DbRef<TsFwFaceId>& face);
    void setUnits(int units);
    void setPitch(double pitch);
    void setDisplayThreads(bool on);
    void setNominalSize(const std::string& s);
    void setDescription(const std::string& s);
    void setFitClass(const std::string& s);
    void setThreadType(const std::string& s);
    void setHoleDescription(const std::string& s);
    void setStandard(const std::string& s);
    void setReverseBit(bool on);
    void setLegacyFaceNumbering(bool on);

    // --- geometry queries -------------------------------------------------------------
    // The hole's origin in part coordinates: the work point's (datum point first);
    // false without a placement.
    bool getPosition(position& out) const;
    // The placement plane (root point and normal, not reversed); false without one.
    bool getPlacementPlane(plane& out) const;
    // The placement plane's normal, negated when asked and the hole is reversed;
    // the zero vector without a placement.
    TsGeVector3d getAxisDirection(int applyReverse) const;
    // The depth a blind or to-face hole is built with: the depth parameter's
    // value, or for a to-face hole the distance from the position along the axis
    // to where the axis meets the target plane (0 without a target, or when the
    // axis runs parallel to it).
    double getHoleDepth() const;
    // The depth measured on the computed part (the axial extent of the hole's
    // conical faces), the offset of its nearer end from the position, and whether
    // the part closes the far end. Cached until the next compute; outputs are left
    // alone when the part has no conical face of the hole.
    void computeHoleDepth(double& depth, double& startOffset, bool& closed);
    double measuredDepth() const { return mMeasuredDepth; }
    bool isMeasuredClosed() const { return mMeasuredClosed; }

    // The through length: twice the diagonal of the root blank body's box grown
    // to hold the point (0 without a body).
    static double holeThroughLength(const position& point, const DbRef__TsFwPart& part);

    // Value queries of the drawing-view annotations (0.0 and a printed message on failure).
    double majorDiaValue() const;
    double holeDiaValue() const;
    double tapDepthValue() const;

    // --- names and small operations ---------------------------------------------------
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;
    void list() const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    // The hole's settings edited through the user-interface module's dialog (5000
    // without one, 5050 while updates are pending, the dialog's status on cancel).
    Fw::Status edit(TsFwFeatureId& id) override;
    using TsFwVolumeFeat::edit;
    // The only planar face of the body with that root point, normal and sense
    // (within the kernel's resolution); null for none or several.
    static FACE* findMatchingPlanarFace(int sense, const position& point, const unit_vector& normal, BODY* body);
    void getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) override;
    void getDeleteGroup(TsFwDepNodeTsMeDbRefArray&) const override {}
    Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const override;
    unsigned long maskBit() const override { return 1; }
    OperationType operationType() const override { return kCut; }
    void blank() override;
    void unblank() override;
    void unblank(const TsGeMatrix3d& xform) override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const;
    void setTappedColor();
    void removeTappedColor();

    // --- compute and record ---------------------------------------------------------
    Fw::Status compute(const TsFwComputeContext& context) override;
    // Connects the hole to its inputs once it is in the database.
    TsMeObject* addToDatabase(TsMeDatabaseContext* ctx) override;
    using TsFwVolumeFeat::addToDatabase;
    // The file and undo filers carry the hole's fields; files of older versions
    // are read in the layout their version wrote.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // After an older drawing is read: its stored thread lines go, and a tapped
    // hole without a tap drill diameter gets one holding the hole's diameter.
    void postRestore() override;
    void preAudit() override;
    // Repairs what a damaged or older record leaves: thread flags without their
    // parameters, references to objects that are not parameters, thread
    // parameters of another part. Unknown kinds and terminations are reported.
    int audit(TsMeAuditContext& context) override;
    using TsFwVolumeFeat::audit;

    // Names the faces of a kernel cylinder (3 faces: wall, mouth plane at z = 0,
    // far plane); 5000 for another shape.
    static Fw::Status tagHoleCylinderFaces(BODY* body, const DbRef__TsFwFeature& hole, int wallId, int mouthId,
                                           int farId);
    // Names the faces of a kernel cone or frustum (2 or 3 faces); the upper plane
    // of a frustum is left alone when secondPlaneId is negative. 5000 otherwise.
    static Fw::Status tagHoleConeFaces(BODY* body, const DbRef__TsFwFeature& hole, int coneId, int planeId,
                                       int secondPlaneId);

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The replica takes the source's fields, its inputs mapped to their replicas
    // (inputs from outside the replicated graph are kept); 15 for a source that is
    // not a hole.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    void init(const DbRef__TsFwPart& part, HoleType type, int termination, int reversed, const Sizes& sizes, int tapped,
              int tapFull);
    void copyHoleFields(const TsFwHoleFeat& other);
    // The edit's change of termination; a failure puts the old target back.
    Fw::Status changeTermination(TsFwFeatureId& id, TsFwHoleInput& edited);
    // The sizes every builder needs, evaluated, and the depth of the tool.
    struct Values {
        double r = 0, R = 0, depth = 0, ctDepth = 0, ctAngle = 0, pointAngle = 0;
    };
    Fw::Status evaluateValues(const transf& pattern, bool counter, Values& out, bool& noBody) const;
    Fw::Status makeDrillHoleBody(const transf& pattern, BODY*& body) const;
    Fw::Status makeCtBoreHoleBody(const transf& pattern, BODY*& body) const;
    Fw::Status makeCtSinkHoleBody(const transf& pattern, BODY*& body) const;
    Fw::Status addDrillPoint(const Values& v, BODY*& body) const;
    Fw::Status combineToolBody(BODY* tool, const TsFwComputeContext& context);
    void resetMeasuredDepth();
    // Audit of older drawings: a thread parameter the hole is not connected to
    // is replaced by one of its own part; false when that cannot be done.
    bool adoptThreadParams(TsMeAuditContext& context);

    DbRef<TsFwDatumPlane> mDatumPlane;
    DbRef<TsFwDatumPoint> mDatumPoint;
    DbRef<TsFwWorkPointSketch> mWorkPoint;
    DbRef<TsFwParam> mHoleDia, mHoleDepth, mDrillPointAngle, mCtDia, mCtDepth, mCtAngle, mMajorDia, mTapDrillDia,
        mTapDepth;
    std::int32_t mTapped = 0;
    std::int32_t mTapFull = 0;
    std::string mNominalSize, mDescription, mFitClass, mThreadType;
    std::int32_t mUnits = kUnitsNotSet;
    double mPitch = -1.0;
    bool mDisplayThreads = false;
    std::uint8_t mTermination = kBlind;
    std::uint8_t mHoleType = 0;
    DbRef<TsFwFaceId> mTermFace;
    DbRef<TsFwDatumPlane> mTermPlane;
    std::string mHoleDescription, mStandard;
    std::int32_t mValidDisplayCurves = 0;
    double mMeasuredDepth = -1.0;
    double mMeasuredStartOffset = -1.0;
    bool mMeasuredClosed = false;
    // The face a new to-face hole ends on, until its face id is made; not filed.
    FACE* mPendingTermFace = nullptr;
    std::vector<TsDbObjectId> mDisplayCurves;
};

using DbRef__TsFwHoleFeat = DbRef<TsFwHoleFeat>;
