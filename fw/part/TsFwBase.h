#pragma once
// The first feature of every part: it keeps the part's initial solid (the
// kernel body the part was made from) and hands the part a copy of it each
// time it computes, so that every later feature builds on top of it. It names
// the faces of that body with SURFACE_ID tags of its own, and lets the user
// edit the body as a host 3D solid: the body goes out to model space as a
// solid carrying BASE_SURFACE_ID numbers and comes back, re-tagged by those
// numbers, at the next compute.
//
// The base owns its body. A null body means none; the marker (all bits set)
// means "the part's own body", left by a drawing whose record carried no body
// and replaced by a stripped copy of the part's body once the part is known.
#include "feature/TsFwVolumeFeat.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsme/DbRef.h>

#include <cstdint>
#include <vector>

class BODY;
class ENTITY;
class ENTITY_LIST;
class SURFACE;
class TsDb3dSolid;
class TsDb3dSolidReactor;
class TsFwComputeContext;
class TsFwPartInstance;

class TsFwBase : public TsFwVolumeFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwBase);

    // Record flag of the base body.
    enum BodyFlag : std::uint8_t { kNoBody = 0, kBodyFollows = 1, kPartBody = 2 };

    TsFwBase();
    // A base of the part holding `body` (the base takes it); installed in the
    // part once it is added to the database.
    TsFwBase(const DbRef__TsFwPart& part, BODY* body);
    ~TsFwBase() override;
    // Copies keep their own copy of the body.
    TsFwBase(const TsFwBase& other);
    TsFwBase& operator=(const TsFwBase& other);

    // The marker body pointer.
    static BODY* partBodyMarker();
    static bool isMarker(const BODY* body) { return body == partBodyMarker(); }

    // --- base body -----------------------------------------------------------
    // The body field as it is (null, a body or the marker).
    BODY* getBaseBody() const;
    // Deletes the current body (unless null or the marker) and keeps `body`.
    void setBaseBody(BODY* body);
    // After a read: the marker becomes a stripped, re-tagged copy of the part's
    // body (null when the part has none); a live body is re-tagged when untagged.
    void postRestore();

    // --- flags ---------------------------------------------------------------
    bool isSolidEdited() const;
    bool isSolidErased() const;
    void setSolidEdited(bool on = true);
    void clearSolidEdited() { setSolidEdited(false); }
    void setSolidErased(bool on = true);
    void clearSolidErased() { setSolidErased(false); }
    void clearAllFlags();
    const TsDbObjectId& editingSolid() const;
    const TsGeMatrix3d& editTransform() const;

    // --- face tags -----------------------------------------------------------
    // True when the body (not null, not the marker) has a face with a SURFACE_ID tag.
    bool checkBaseAttribStags() const;
    // Tags an untagged body: every face a SURFACE_ID tag of this base numbered
    // 1, 2, 3, ... in face order; always true.
    bool retagBaseBody();
    // Names the faces after creation or after a solid edit; 0 or 5000.
    Fw::Status tagBaseFromSolidBody();
    // The surface number the face's SURFACE_ID tags give for `feature` (the
    // last matching tag counts); -1 when none matches.
    static int findFaceSurfaceIdForFeature(ENTITY* surface, const TsDbObjectId& feature);
    // Carries the surface numbers onto the faces of a copy of the body as
    // BASE_SURFACE_ID tags and strips the copy's SURFACE_ID tags; 0.
    Fw::Status tagSolidFromBaseBody(BODY* solidBody);
    // Tags this base's body (a copy of the other's) like the other base's body; true.
    bool cloneAttribStags(const TsFwBase& other);
    // Sorts the entity's surfaces by their BASE_SURFACE_ID numbers: above 0
    // tagged (raising `highest`), 0 untagged after losing the tag, none
    // untagged, negative in neither list.
    static void collectSolidTaggedAndUntaggedSurfaces(ENTITY* entity, ENTITY_LIST& tagged, ENTITY_LIST& untagged,
                                                      int& highest);
    // Finds surfaces sharing a BASE_SURFACE_ID number; with repair every such
    // surface after the first that the solid did not have when it was made
    // loses its tag (the answer is then false).
    bool checkAndRepairDuplicateBaseStags(ENTITY* entity, bool repair);
    // Reads the feature ids of the body's SURFACE_ID tags in face and tag order.
    void readStags(TsDbDwgFiler* filer);
    void writeStags(TsDbDwgFiler* filer) const;

    // --- editing as a host solid ---------------------------------------------
    // Starts editing the base shape in the active part instance: the model
    // enters the base-edited state and the part goes back to before its base;
    // 0 or 5000.
    Fw::Status edit(TsFwFeatureId& id) override;
    // Makes the base-edited state the model state of the drawing's manager.
    Fw::Status enterEditState(const TsFwFeatureId& id, const TsFwPartInstance& instance);
    // The body goes out to model space as a host solid; 0, 5000 or 5001.
    Fw::Status partToSolid();
    // The edited solid's body comes back as the base body; always 0.
    Fw::Status solidToPart();
    // The editing solid's body; false without a solid or a body.
    bool getBodyFromSolid(BODY*& body) const;
    // Erases the editing solid, forgets its faces and clears both flags.
    void cleanup();
    void plantReactor();
    void uprootReactor();
    // The transform of the part instance the base is edited in; 0.
    Fw::Status instanceTransform(const TsFwFeatureId& id, TsGeMatrix3d& m) const;
    // The active part instance of the current drawing; false when none.
    static bool activePartInstance(TsFwPartInstance& instance);

    // --- feature slots -------------------------------------------------------
    Fw::Status compute(const TsFwComputeContext& context) override;
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    int isUserCreated() const override;
    OperationType operationType() const override { return kJoin; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    unsigned long customFilter() const override;
    unsigned long maskBit() const override { return 0; }
    int copyFields(TsFwBase* from);
    int replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    void deleteBody();
    // The marker becomes a stripped copy of the part's body (null without one).
    void takePartBody();
    // Gives the faces in `surfaces` new SURFACE_ID tags of this base numbered
    // from `first` on, in one kernel block.
    void tagSurfaces(const ENTITY_LIST& surfaces, int first);
    // The kernel part of compute after the base compute; 0, 5000 or 5001.
    Fw::Status computeBody(const TsFwComputeContext& context);

    ENTITY_LIST* mSolidFaces = nullptr;
    BODY* mBaseBody = nullptr;
    TsDbObjectId mSolid;
    TsDbObjectId mSolidReactor;
    TsGeMatrix3d mEditTransform;
    bool mSolidEdited = false;
    bool mSolidErased = false;
};

using DbRef__TsFwBase = DbRef<TsFwBase>;
