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

class ATTRIB_TRIM_BREP_TERM;
class TsFwFeatureTraits;
class TsFwIntersectionGraphs;
class generic_graph;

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

    // Cell selection of the selective boolean (face terminations).
    // The tool cells the termination asks for.
    Fw::Status processTBCellsToKeepForTrimType(ENTITY_LIST& cells);
    // The kept tool cells turned into the cells of the new part body by operation.
    Fw::Status processCellsToKeepForOperationType(ENTITY_LIST& cells, const ENTITY_LIST& toolCells, bool withVertices);
    void selectLimitCellForTrimType(int first, int second, int isStart, bool reversed, int& limit) const;
    void findCellsOnBranches(generic_graph* kept, generic_graph* path, bool extendedFace, ENTITY_LIST& cells);
    // Fills the two cell orders of a plane's (or an extended face's) mark on a
    // path: the cells on the sides of the marked face. Two marked faces on
    // different cells of one path: message 91 and 5000 (extended faces keep the
    // outer orders instead).
    Fw::Status markAttribForFacePlaneOrExtFace(ATTRIB_TRIM_BREP_TERM* term, generic_graph* path,
                                               const std::vector<ATTRIB_TRIM_BREP_TERM*>& terms, bool extendedFace);
    // The cells of `graph` behind the plane a value-2 mark carries (away from its
    // normal), numbered as the tool graph and without sheet cells; `graph` is
    // released and replaced.
    Fw::Status trimToolGraphForFacePlaneType(const ATTRIB_TRIM_BREP_TERM* term, generic_graph*& graph);
    Fw::Status unite(ENTITY_LIST& cells);
    Fw::Status subtract(ENTITY_LIST& cells);
    Fw::Status intersect(ENTITY_LIST& cells);
    // The 3D tool cells of the first stage; 5000 without a tool graph.
    Fw::Status getToolBodyCells(ENTITY_LIST& cells) const;

    // Intersection loops and candidates of a face termination.
    Fw::Status processBoundsInfo(TsFwBoundInfo* boundInfo, int isFrom);
    Fw::Status calculateInterSectionLoops(ENTITY_LIST& loops);
    Fw::Status setLoop(int candidate);
    int getTotalNumberOfIntersections() const;
    bool doesIntersectionExist() const;
    int isNeedToResolveLoopAmbiguities() const;
    void setIntersectionLoops(const ENTITY_LIST& loops);
    Fw::Status getIntersectionLoops(ENTITY_LIST& loops) const;
    Fw::Status getIntersectionGraphs(TsFwIntersectionGraphs*& set) const;
    // Forgets the loops and the candidate set (not deleted).
    void clearIntersections();
    // Deletes the candidate set and forgets the loops.
    void resetIntersectionGraphs();
    // The side flag of the last bound (0 to-bound, 1 from-bound being set).
    int sideFlag() const;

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
