#pragma once
// A cosmetic thread: marks a cylindrical or conical face of a part as threaded over
// the whole face or over a length from an offset, on a shaft or in a bore. The shape
// stays as it is: the compute splits the face at the thread's ends and names the
// pieces (0 the thread, 1 below it, 2 above it along the face), and one display per
// threaded face draws the thread lines after each update of the part.
#include "feature/TsFwCosmeticFeat.h"
#include "feature/hole/KlvxExternalThreadTraits.h"

#include <gkr/interval.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <string>

class BODY;
class EDGE;
class FACE;
class SURFACE;
class TsFwEdgeId;
class TsFwParam;
class TsFwParamScope;
class TsFwThreadDisplay;

class KlvxExternalThreadFeat : public TsFwCosmeticFeat {
    FW_DECLARE_DATABASE_MEMBERS(KlvxExternalThreadFeat);

    static constexpr Fw::Status kNoThreadFace = Fw::Status(5136);
    static constexpr Fw::Status kNotACone = Fw::Status(5012);
    static constexpr Fw::Status kFailed = Fw::Status(5000);
    static constexpr Fw::Status kNoMemory = Fw::Status(5082);
    // Surface ids of the pieces of a threaded face.
    static constexpr int kThreaded = 0;
    static constexpr int kBelow = 1;
    static constexpr int kAbove = 2;
    // More thread lines than this on one face are not drawn (a damaged pitch or size).
    static constexpr int kMaxThreadLines = 2000;

    KlvxExternalThreadFeat();
    explicit KlvxExternalThreadFeat(const DbRef__TsFwPart& part);
    ~KlvxExternalThreadFeat() override;

    // A new thread of the traits' part, added to the drawing and the model updated.
    static Fw::Status make(const KlvxExternalThreadTraits& traits, DbRef<KlvxExternalThreadFeat>& made);
    Fw::Status applyTraits(const KlvxExternalThreadTraits& traits, bool create);
    Fw::Status getTraits(KlvxExternalThreadTraits& traits) const;
    Fw::Status getDataFromTraits(double& offset, double& length) const;

    // A face a thread may be put on: on a cone (cylinders included) that no hole made,
    // no fillet (when asked) and that is not already the threaded piece of a thread.
    static bool canBeThreaded(const FACE* face, bool excludeFillets);
    // The threadable conical face the edges bound (the second edge may be null).
    static FACE* getCylFaceFromEdges(EDGE* edge0, EDGE* edge1);

    // --- accessors -------------------------------------------------------------------
    const std::string& getThreadStandard() const { return mStandard; }
    int units() const { return mUnits; }
    const std::string& nominalSize() const { return mNominalSize; }
    const std::string& pitchSeries() const { return mPitchSeries; }
    double pitch() const { return mPitch; }
    const std::string& fitClass() const { return mFitClass; }
    bool displayThreads() const { return mDisplayThreads; }
    bool isExternal() const { return mExternal; }
    bool threadFull() const { return mThreadFull; }
    double getThreadLength() const { return mThreadLengthValue; }
    double getMaxDiameter() const { return mMaxDiameter; }
    const TsGePoint3d& getBasePoint() const { return mBasePoint; }
    const TsGeVector3d& getThreadDirection() const { return mDirection; }
    DbRef<TsFwParam> majorDiameter() const;
    DbRef<TsFwParam> minorDiameter() const;
    int displayCount() const { return mDisplays.length(); }
    DbRef<TsFwThreadDisplay> display(int i) const;
    void setDisplayThreads(bool on);

    // The number of thread lines over a length (in the drawing's units): threads per
    // inch or pitch by the thread's and the drawing's units. 0, with a message, for a
    // pitch that is not a positive number or a count above kMaxThreadLines.
    int computeThreads(double length) const;
    static int threadLineCount(double length, double pitch, int threadUnits, bool metricDrawing);
    // Turns of a thread over the length in the drawing's units (threads per inch for
    // inch threads, the pitch in millimetres otherwise); NaN for a length or pitch
    // that is not a positive number.
    static double threadTurns(double length, double pitch, int threadUnits, bool metricDrawing);
    // Metric when the drawing says so, or, for the drawing being edited, when the
    // host's MEASUREMENT says so (the host keeps it apart from the drawing).
    static bool metricDrawing(const TsDbDatabase* db);

    // Matches the part's thread displays to the threaded faces of its new body:
    // reused, made, or erased when no face uses them any more.
    static void displayExtThreadFeats(const TsDbObjectId& part);
    // A body of an interference check that holds a threaded face and a tapped hole's
    // face loses the material inside the hole's major diameter along the hole's face.
    static void processThreadInterference(BODY* body);
    // Hands the thread's answers to the module's programming interfaces (at load).
    static void installApiAnswers();

    // --- feature ---------------------------------------------------------------------
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;
    unsigned long maskBit() const override { return 0x2000000; }
    void list() const override;
    Fw::Status compute(const TsFwComputeContext& context) override;
    Fw::Status edit(TsFwFeatureId& id) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // Drops display references that no longer name a display; the count dropped.
    int auditDisplays();
    void preAudit() override;
    // Display references that name no display are errors, dropped when fixing.
    int audit(TsMeAuditContext& context) override;
    using TsFwCosmeticFeat::audit;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    Fw::Status createFromTraits(const KlvxExternalThreadTraits& traits, const DbRef<TsFwParamScope>& scope);
    Fw::Status editFromTraits(const KlvxExternalThreadTraits& traits, const DbRef<TsFwParamScope>& scope);
    Fw::Status makeParam(DbRef<TsFwParam>& out, const std::string& expression, const DbRef<TsFwParamScope>& scope);
    Fw::Status addEdgeId(EDGE* edge, DbRef<TsFwEdgeId>& out);
    // Splits the face against the thread's axial interval; the piece inside (null
    // when none), with the pieces below and above.
    FACE* computeSplitFaces(FACE* face, FACE*& before, FACE*& after, const interval& thread);
    Fw::Status tagSurfaces(FACE* threaded, FACE* before, FACE* after);
    bool makeDisplay(const DbRef<TsFwPart>& part, FACE* face, int index, const TsFwFeatureId& id, int count);
    int checkDisplay(const TsFwFeatureId& id, int index) const;
    int createThreadDisplay(const DbRef<TsFwPart>& part, const TsFwFeatureId& id, int index);
    void resetThreadDisplay();
    void redrawThreadDisplay();
    void eraseDisplays();

    std::string mStandard;
    std::int32_t mUnits = -1;
    std::string mNominalSize;
    DbRef<TsFwParam> mMajor;
    DbRef<TsFwParam> mMinor;
    std::string mPitchSeries;
    double mPitch = 0.0;
    std::string mFitClass;
    bool mDisplayThreads = true;
    bool mThreadAll = false;
    double mOldMajor = 0.0;
    double mOldMinor = 0.0;
    DbRef<TsFwEdgeId> mStartEdge;
    DbRef<TsFwEdgeId> mEndEdge;
    DbRef<TsFwParam> mLength;
    DbRef<TsFwParam> mOffset;
    double mMaxDiameter = 0.0;
    TsGePoint3d mBasePoint;
    TsGeVector3d mDirection{0, 0, 0};
    bool mExternal = false;
    bool mThreadFull = false;
    double mThreadLengthValue = 0.0;
    std::int32_t mValidDisplayCurves = 0;
    DbRefTsMeValArray<TsFwThreadDisplay> mDisplays;
};
