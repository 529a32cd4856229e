#pragma once
// One cross-section of a loft: a closed-profile sketch, a sketched work point
// (only at an end), or an edge loop of the part. A section refers to its sketch by
// id; the loft owns its sections and connects each sketch as an input.
#include "feature/TsFwFeature.h"

#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>

#include <cstdint>
#include <string>
#include <vector>

class BODY;
class EDGE;
class FACE;
class position;
class TsDbDwgFiler;
class TsFwLoftFeatTraits;
class TsFwVolFeatWithTrim;

class TsFwLoftXsection {
public:
    enum Kind : std::uint8_t {
        kUnknown = 0,
        kProfile = 1,
        kWorkPoint = 2,
        kLoop = 3,
    };
    // State marks of a section in an input object.
    static constexpr std::uint8_t kInserted = 0x1;
    static constexpr std::uint8_t kOriginal = 0x2;
    static constexpr std::uint8_t kChanged = 0x4;
    static constexpr std::uint8_t kReclaimed = 0x8;
    static constexpr std::uint8_t kDeleted = 0x10;
    // In a filed state byte only: a start point's reference follows the sketch's.
    static constexpr std::uint8_t kStartPointFiled = 0x80;
    // A filed loop with more edges than this is damaged.
    static constexpr std::uint32_t kMaxLoopEdges = 100000;

    TsFwLoftXsection() = default;
    TsFwLoftXsection(Kind kind, const TsDbObjectId& sketch) : mKind(kind), mSketch(sketch) {}

    // A section of the sketch: a closed profile or a sketched work point (3 for an
    // object of any other class, 6 without memory); marked inserted.
    static Fw::Status make(const TsDbObjectId& sketch, int physical, const TsFwLoftFeatTraits& traits,
                           TsFwLoftXsection*& out);
    // A copy of the same kind (6 without memory).
    static Fw::Status make(const TsFwLoftXsection& other, TsFwLoftXsection*& out);
    // An edge-loop section: the loop of the planar face that runs through the
    // edge, held by its kernel entities until it is installed in a feature.
    // 5032 for a missing argument or a loop with a free edge, 5011 for a face
    // that is not planar, 5105 when the edge is not on the face; 6 without memory.
    static Fw::Status make(EDGE* edge, FACE* face, int, const TsFwLoftFeatTraits& traits, TsFwLoftXsection*& out);

    Kind kind() const { return mKind; }
    bool isWorkPoint() const { return mKind == kWorkPoint; }
    bool isProfile() const { return mKind == kProfile; }
    bool isLoop() const { return mKind == kLoop; }
    TsDbObjectId sketch() const { return mSketch.id(); }
    std::uint8_t state() const { return mState; }
    void setState(std::uint8_t state) { mState = state; }
    bool isReclaimed() const { return (mState & kReclaimed) != 0; }
    // The same kind and the same sketch; loops: the same face and the same edges
    // in any order (the same ids once installed). `strict`: a profile's chosen
    // start point too.
    bool isEqualTo(const TsFwLoftXsection& other, bool strict = false) const;

    // --- start points -------------------------------------------------------------------
    // Only a profile takes a start point of the user's.
    bool isValidForStartPointSpec() const { return mKind == kProfile; }
    // The point node of the profile's sketch at `point` (model space) becomes the
    // vertex the skin starts the section at; marked changed. 5000 for a section
    // that takes no start point, a point not finite, or no node there that is a
    // vertex of the section's wire; nothing changes then.
    Fw::Status setStartPoint(const TsGePoint3d& point);
    // Back to the natural start (the wire's first vertex).
    void invalidateStartPointSpec() { mStartPoint = TsDbObjectId(); }
    // A chosen start whose point node still stands.
    bool hasStartPointSpec() const;
    const TsDbObjectId& startPointNode() const { return mStartPoint; }
    // A replica of `source` on a copy of its sketch starts where the source does:
    // at this sketch's point node in the same place in the sketch as the source's
    // chosen one. Natural when the source has no choice or no node matches.
    void takeStartPointOf(const TsFwLoftXsection& source);
    // How many vertices on from the natural start the chosen one lies; 0 without one.
    int startShift() const;
    // Where the skin starts the section, model space: the chosen point node
    // (userSpecified set), else the first vertex of its wire. 5000 for a work
    // point or a wire that cannot be read.
    Fw::Status getStartPoint(TsGePoint3d& point, bool& userSpecified) const;

    // --- edge loops -------------------------------------------------------------------
    // Installed: the face and its edges are held by persistent ids, inputs of the feature.
    bool isInstalled() const { return !mFaceId.isNull(); }
    const TsDbObjectId& faceId() const { return mFaceId; }
    const std::vector<TsDbObjectId>& edgeIds() const { return mEdgeIds; }
    const std::vector<std::int32_t>& segmentTags() const { return mTags; }
    // The ids of a loop's face and edges on the part's body, made and connected to
    // the feature (each edge tagged 1 up); nothing for a section that holds them
    // already or is no loop. 16 when an id cannot be made, the connection's status
    // when it fails; the ids made so far stay with the section.
    // With an input, the loop is first given its named loop object, unique among
    // the input's loops (that status when it cannot be made).
    Fw::Status installInFeat(DbRef<TsFwVolFeatWithTrim>& feature, const TsFwLoftFeatTraits* input = nullptr);
    // Every id of a loop leaves the feature and is erased, then its loop object;
    // the first failure (5000) after all are tried. Nothing for another kind.
    Fw::Status unInstallInFeat(DbRef<TsFwVolFeatWithTrim>& feature);
    // Drops the edge id (and its tag) from a loop that holds others besides; false
    // when it holds no such id or no other. The id is left to the caller.
    bool dropEdgeId(const TsDbObjectId& id);
    // The owning feature is erased: a loop's loop object goes with it (the erase's
    // status when it fails); the state is cleared.
    Fw::Status deleteForErase();
    // The named loop object (TsFwLoopUiObj) of a loop; null when it has none.
    const TsDbObjectId& loopObject() const { return mLoopObj; }
    void setLoopObject(const TsDbObjectId& id) { mLoopObj = id; }
    // The loop's name: its loop object's, empty without one.
    std::string loopName() const;
    // Keeps an installed loop's ids in step with the loop in the current body: ids
    // whose edge is gone, off the loop or found a second time leave the feature;
    // edges of the loop that no id finds get new ids with fresh tags (a tag stays
    // with its edge, a new edge never takes an old tag); the ids are put in loop
    // order from the earliest one kept. `changed` tells whether anything moved.
    // 5000, nothing changed, when the face is not found, no id finds an edge of
    // its loops, or an id finds an edge off the loop (the loop came apart).
    Fw::Status synchronizeWithLoop(DbRef<TsFwVolFeatWithTrim>& feature, bool& changed);
    // One more edge of the loop: its id made on the part's body, connected to the
    // feature and appended with the tag (16 when no id can be made).
    Fw::Status installEdge(DbRef<TsFwVolFeatWithTrim>& feature, EDGE* edge, std::int32_t tag);
    // The edge id at the index leaves the feature and is erased, its tag with it
    // (5000 when that fails, nothing removed then).
    Fw::Status unInstallEdgeId(DbRef<TsFwVolFeatWithTrim>& feature, std::size_t index);
    // The loop's face and edges in loop order: the picked ones until installed,
    // else those the ids find in the current body. 5000 when one is not found.
    Fw::Status getEdges(std::vector<EDGE*>& out) const;
    FACE* getFace() const;
    // One more than the largest tag held; 1 when none is above 0.
    static std::int32_t nextAvailableTag(const std::vector<std::int32_t>& tags);
    // A section read from a record without its picked entities, for tests.
    static TsFwLoftXsection loopOfIds(const TsDbObjectId& face, std::vector<TsDbObjectId> edges,
                                      std::vector<std::int32_t> tags);

    // The section's wire in model space (a profile's outer loop; the caller owns
    // it), starting at the vertex `start` places on from the wire's first one; a
    // profile with a chosen start point starts there whatever `start` says.
    // 35 for a profile of several loops, 5000 when it cannot be read.
    Fw::Status makeWire(BODY*& wire, int start = 0) const;
    // A work point's position in model space; false for other kinds.
    bool getPoint(position& out) const;
    // The plane of the section (root and unit normal); false when it has none.
    bool getPlane(position& root, position& normal) const;
    // The centre of the section: the work point, else the middle of its box.
    bool findXsectionCenter(position& out) const;
    // The unit vector and distance from this section's centre to the other's.
    Fw::Status findXsectionDirection(const TsFwLoftXsection& other, position& direction, double& distance) const;

    // The smallest distance between this section and the other (between the two
    // wires; a work point's distance from the other's wire).
    Fw::Status findMinimumDistanceToOtherXsection(const TsFwLoftXsection& other, double& distance) const;

    void dwgOutFields(TsDbDwgFiler* filer) const;
    // 0 for a record of a kind the loft knows; eInvalidInput otherwise.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);

private:
    Fw::Status makeLoopWire(BODY*& wire, int start) const;
    Fw::Status makeProfileWire(BODY*& wire, int start) const;
    // How many vertices on from the natural first one the profile's wire starts
    // at p; -1 when at none.
    int shiftTo(const TsGePoint3d& p) const;
    // The model-space position of the chosen start's point node; false without one.
    bool startPointPosition(TsGePoint3d& out) const;
    // Erases the loop object unless it is gone already, and drops the reference.
    Tsrn::ErrorStatus eraseLoopObject();

    Kind mKind = kUnknown;
    DbRef<TsFwFeature> mSketch;
    std::uint8_t mState = 0;
    // An edge loop: persistent ids once installed, the picked kernel entities before.
    TsDbObjectId mFaceId;
    std::vector<TsDbObjectId> mEdgeIds;
    std::vector<std::int32_t> mTags;
    TsDbObjectId mLoopObj;
    // A profile's chosen start: a point node of its sketch; null for the natural one.
    TsDbObjectId mStartPoint;
    FACE* mPickedFace = nullptr;
    std::vector<EDGE*> mPickedEdges;
};
