#pragma once
// The trim body: the working object through which a trimmed volume meets its
// terminations. It holds a compute record, the bound infos (borrowed), and
// either the traits being edited or the feature that computes; it answers the
// termination and operation type from whichever it has. It owns its record's
// contents and the candidate set of a face termination. Copy trim bodies only
// with makeCopy: the copy constructor shares the candidate set. Bound infos
// are borrowed, except those a makeCopy made for its target, which the target
// owns and deletes.
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include "feature/TsFwFeature.h"

#include <vector>

class TsFwFeatureTraits;
class TsFwIntersectionGraphs;

using TsFwBoundInfoTsMePtrArray = std::vector<TsFwBoundInfo*>;

class TsFwTrimBrep {
public:
    TsFwTrimBrep();
    TsFwTrimBrep(const TsFwTrimBrep&) = default;
    TsFwTrimBrep& operator=(const TsFwTrimBrep&) = default;
    virtual ~TsFwTrimBrep();

    // 5032 with neither traits nor a feature; 6 when no object can be made.
    static Fw::Status make(TsFwFeatureTraits* traits, const DbRef__TsFwFeature& feature, TsFwTrimBrep*& result);
    void setToDefault();
    // A deep copy into the target: a copied record, copied bound infos and candidate set.
    Fw::Status makeCopy(TsFwTrimBrep& target) const;
    virtual Fw::Status convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical);

    Fw::Status getComputeData(TsFwVolTrimComputeData*& data);
    // Assigns the record as it is (shallow); the trim body then borrows its bodies.
    void setComputeData(const TsFwVolTrimComputeData& data);
    void setContext(const TsFwComputeContext& context) { mData.setContext(context); }
    TsFwComputeContext*& getContext() { return mData.getContext(); }

    int getTrimType() const;
    int getOperationType() const;
    bool isThinInfoPresent() const;
    Fw::Status getPart(DbRef<TsFwPart>& part) const;
    TsFwFeatureTraits* traits() const { return mpTraits; }
    const DbRef__TsFwFeature& feature() const { return mFeature; }

    Fw::Status setBoundInfo(const TsFwBoundInfoTsMePtrArray& array);
    Fw::Status getBoundInfo(TsFwBoundInfoTsMePtrArray& array) const;
    void clearBoundInformation() { mBounds.clear(); }
    Fw::Status setBoundsInfo(TsFwBoundInfo* boundInfo, int isFrom);
    // Which bound serves a termination; the output stays as set for types
    // that have none.
    Fw::Status getBoundsInfo(TsFwBoundInfo*& boundInfo, int isFrom) const;
    bool doesBoundsInfoHaveExtFaceTrim() const;

    TsFwIntersectionGraphs* getIntersectionGraphs() const { return mpGraphs; }
    // Takes the set; the one held before is deleted.
    void setIntersectionGraphs(TsFwIntersectionGraphs* graphs);
    ENTITY_LIST& intersectionLoops() { return mLoops; }

    // 5000 (output cleared) when there is none.
    Fw::Status getToolBody(BODY*& body) const;
    bool isToolBodyPresent() const { return mData.toolBody() != nullptr; }
    void resetToolBody() { mData.deleteToolBody(); }
    void clearToolBody() { mData.clearResult(); }
    void clearWireBodies() { mData.wireBodies().clear(); }
    bool isSelectiveBooleanStage1Done() const { return mData.isSelectiveBooleanStage1Done(); }
    int isFromTraits() const { return mData.isFromTraits(); }
    void setFromTraits() { mData.setFromTraits(); }

private:
    TsFwVolTrimComputeData mData;
    TsFwBoundInfoTsMePtrArray mBounds; // not owned
    TsFwFeatureTraits* mpTraits = nullptr;
    DbRef__TsFwFeature mFeature;
    ENTITY_LIST mLoops;
    TsFwIntersectionGraphs* mpGraphs = nullptr;
    // The bound infos this body made itself (by makeCopy): it deletes them.
    std::vector<TsFwBoundInfo*> mOwnBounds;
};
