#pragma once
// The record a trimmed volume's compute passes from step to step: besides the
// tool body and wires of the make record, the tool body's start and end cap
// topology, the profile plane, the cell graphs of the selective boolean and a
// copy of the compute context. It owns the bodies (base), the two graphs, one
// reference of each shortest-path graph and the context; the cap lists and the
// plane are borrowed. A makeCopy target borrows the bodies and the two graphs
// (ownsBodies false) and holds its own path references and context, so that
// every body and graph has one owner. Copies made by the copy constructor share
// everything: the holder of such a copy resets it (assigns an empty record)
// before destroying it.
#include "feature/TsFwFeatureComputeData.h"

#include <vector>

class ENTITY;
class FACE;
class TsFwComputeContext;
class generic_graph;
class plane;

class TsFwVolTrimComputeData : public TsFwFeatureComputeData {
public:
    explicit TsFwVolTrimComputeData(const TsDbObjectId& owner = TsDbObjectId());
    TsFwVolTrimComputeData(const TsFwVolTrimComputeData&) = default;
    TsFwVolTrimComputeData& operator=(const TsFwVolTrimComputeData&) = default;
    ~TsFwVolTrimComputeData() override;

    // A new record for the owner filled by the source's makeCopy (borrowing).
    static Fw::Status make(const TsFwVolTrimComputeData& source, const TsDbObjectId& ownerId,
                           TsFwVolTrimComputeData*& result);
    // The target shares the bodies, lists, plane and graphs (one more reference
    // on each shortest path) and gets a fresh context of the same class.
    Fw::Status makeCopy(TsFwVolTrimComputeData& target) const;

    void setToDefault() override;
    Fw::Status convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical) override;

    // Keeps a copy of the transform, parents and flag in a context of the same
    // class (normal, tool-body or instance context; any other is not kept).
    void setContext(const TsFwComputeContext& context);
    TsFwComputeContext*& getContext() { return mpContext; }
    const TsFwComputeContext* context() const { return mpContext; }

    void setStartAndEndEntities(const ENTITY_LIST& start, const ENTITY_LIST& end);
    // Appends both lists; 5000 when both are empty.
    Fw::Status getStartAndEndEntities(ENTITY_LIST& start, ENTITY_LIST& end) const;
    void setFace(FACE* face, int isStart);
    Fw::Status getFace(ENTITY_LIST& list, int isStart) const;
    void setSketchSweepFaces(FACE* startFace, FACE* endFace);
    void setProfileWirePlane(const plane* p) { mpPlane = p; }
    Fw::Status getProfileWirePlane(const plane*& p) const;

    void setFromTraits() { mFromTraits = 1; }
    int isFromTraits() const { return mFromTraits; }
    void setReverseXSectCandidateIndexRequired() { mReverseXsectIndex = 1; }
    bool isReverseXSectCandidateIndexRequired() const { return mReverseXsectIndex == 1; }

    // The record takes the graph; 0.
    Fw::Status setPartToolGraph(generic_graph* graph);
    Fw::Status setToolGraph(generic_graph* graph);
    Fw::Status getPartToolGraph(generic_graph*& graph) const;
    Fw::Status getToolGraph(generic_graph*& graph) const;
    // The references pass over with the vector.
    void setShortestPathsGraph(const std::vector<generic_graph*>& paths);
    // No extra references; 5000 when there is none.
    Fw::Status getShortestPathsGraph(std::vector<generic_graph*>& paths) const;
    void resetGraphs();
    bool isSelectiveBooleanStage1Done() const { return mpPartToolGraph != nullptr; }

    void addWireBody(BODY* body);
    void deleteWireBodies();
    void deleteToolBody() { deleteBody(mpToolBody); }
    Fw::Status getBlankBodyCopy(BODY*& body) const;

private:
    ENTITY_LIST mStart;
    ENTITY_LIST mEnd;
    const plane* mpPlane = nullptr;
    int mFromTraits = 0;
    int mReverseXsectIndex = 0;
    generic_graph* mpPartToolGraph = nullptr;
    generic_graph* mpToolGraph = nullptr;
    std::vector<generic_graph*> mShortestPaths;
    TsFwComputeContext* mpContext = nullptr;
};
