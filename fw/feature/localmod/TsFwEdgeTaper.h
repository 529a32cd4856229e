#pragma once
// The edge draft: every draft face turns about taper edges of its own boundary, kept per
// face as edge ids in the order they were added. Before each compute the taper edges
// are checked on their faces: one lost or moved is mended (drawings before 7.0.0.5
// move the draft face to the face of the same surface that holds the edge) or dropped,
// and a face left without taper edges fails the compute.
#include "feature/localmod/TsFwSpecificTaper.h"

#include <vector>

class COEDGE;
class EDGE;

class TsFwEdgeTaper : public TsFwSpecificTaper {
    FW_DECLARE_DATABASE_MEMBERS(TsFwEdgeTaper);

    using TaperEdges = std::vector<TsFwTaperEntity>;

    TsFwEdgeTaper() = default;
    explicit TsFwEdgeTaper(const DbRef<TsFwFaceTaperFeat>& feature) : TsFwSpecificTaper(feature) {}
    // Copies hold lists of their own.
    TsFwEdgeTaper(const TsFwEdgeTaper& other) = default;

    DraftType taperType() const override { return TsFwFaceTaperTraits::kEdgeDraft; }
    void scanRefs(std::vector<TsDbObjectId>& refs) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Fw::Status replicateNode(DGrNodeResolveDb* db, const TsFwSpecificTaper& source, int pass) override;
    Fw::Status tweakTheBody(BODY* body, const ENTITY_LIST& facesBefore, const TsFwComputeContext& ctx) override;
    Fw::Status localPreCompute(BODY* body, const TsFwComputeContext& ctx) override;
    Fw::Status localPostCompute(BODY* body) override;
    void list() const override;
    // An edit takes out the faces the traits took out (with their taper edges) and
    // adds those they added; an added face without taper edges is refused (5000).
    Fw::Status apply(const TsFwFaceTaperTraits& traits, int isNew) override;
    Fw::Status getTraits(TsFwFaceTaperTraits& traits, int flag) const override;
    Fw::Status unInstall() override;
    void postRestore(const TsFwVersion& version) override;
    Fw::Status getAllTaperEdges(ENTITY_LIST& edges) const override;

    int taperEdgeCount() const;
    const std::vector<TaperEdges>& taperEdges() const { return mTaperEdges; }
    // The edges of a face's taper edges that resolve now.
    Fw::Status getTaperEdges(int faceIndex, ENTITY_LIST& edges) const;
    // Disconnects and erases the face's taper-edge ids and drops its list (the list
    // stays when one cannot be let go); 5000 for an index naming no face.
    Fw::Status reclaimTaperEdges(int faceIndex);
    // Drops one taper edge; 5000 when its face has none left.
    Fw::Status reclaimTaperEdgeForFaceAt(int faceIndex, int edgeIndex);
    // Mends a taper edge that does not lie on its draft face, for features read from
    // drawings before 7.0.0.5 only (else 5000): the draft face moves to the one face of
    // the same surface that holds the edge.
    Fw::Status repair(TsFwTaperEntity* draftFace, TsFwTaperEntity* taperEdge);

private:
    Fw::Status addTaperEdges(const ENTITY_LIST& edges);
    Fw::Status repairTaperFace(TsFwTaperEntity& draftFace, TsFwTaperEntity& taperEdge);
    static Fw::Status repairFindMatchingFace(FACE* face, EDGE* edge, FACE*& match);
    Fw::Status repairGraph(TsFwTaperEntity& draftFace);
    // Further taper edges along the face from the coedge: the consecutive edges between
    // the same two faces, each given an id of its own and appended to the list.
    Fw::Status traceTaperEdgesOnFace(COEDGE* start, TaperEdges& list, std::vector<FACE*>& faces,
                                     std::vector<EDGE*>& edges);
    bool repairAllowed() const;

    std::vector<TaperEdges> mTaperEdges;
};
