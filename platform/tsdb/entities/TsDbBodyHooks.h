#pragma once
#include <cstdint>
#include <vector>
#include <tsdb/TsrnErrorStatus.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsge/TsGeMatrix3d.h>

// What the body entities need from the kernel besides filing (which goes through
// tsdbAcisSave/RestoreEntity...DwgFiler): the kernel side installs these when it loads.
// Without them a body entity keeps its filed bytes as they are and refuses the
// operations that need the kernel (eNotImplemented).
class ENTITY;
class TsGiWorldDraw;

// Mass properties of a body at unit density, in model space.
struct TsDbBodyMassProps {
    double volume = 0;
    double area = 0;
    TsGePoint3d centroid;
    TsGePoint3d minPoint, maxPoint; // the bounding box
};

// What a body is made of, as the kernel counts it.
struct TsDbBodyCounts {
    int lumps = 0, shells = 0, faces = 0, edges = 0, vertices = 0;
};

// One thing a pick ray meets on a body: an edge passing within the ray's radius or a
// face the ray crosses (its sub-entity id), and the point of the ray nearest it, in
// model space.
struct TsDbBodyRayHit {
    TsDbSubentId id;
    TsGePoint3d at;
};

// A line (start to end) or a circular arc (from start through mid to end) to be swept.
struct TsDbSweptCurve {
    bool arc = false;
    TsGePoint3d start, mid, end;
};

struct TsDbBodyHooks {
    void (*deleteBody)(ENTITY* body) = nullptr;
    bool (*transformBody)(ENTITY* body, const TsGeMatrix3d& xform) = nullptr;
    // Draws the body's edges (and silhouettes) into the context.
    bool (*drawBody)(const ENTITY* body, TsGiWorldDraw* wd) = nullptr;
    bool (*bodyExtents)(const ENTITY* body, TsGePoint3d& minPoint, TsGePoint3d& maxPoint) = nullptr;
    // Sub-entities (faces, edges) behind a selection marker the body's drawing set.
    bool (*subentIdsAtMarker)(const ENTITY* body, TsDb::SubentType type, std::intptr_t marker,
                              std::vector<TsDbSubentId>& ids) = nullptr;
    // The kernel's mass properties of a solid body: eOk; eNotApplicable for a body that
    // holds no solid; eInvalidInput when the kernel cannot compute them.
    Tsrn::ErrorStatus (*massProperties)(ENTITY* body, TsDbBodyMassProps& props) = nullptr;
    bool (*bodyCounts)(const ENTITY* body, TsDbBodyCounts& counts) = nullptr;
    // New solids for the host's solid commands, axes along the world's (null when the
    // kernel refuses the size). The box spans two opposite corners; the cylinder stands
    // on its base centre.
    ENTITY* (*makeBox)(const TsGePoint3d& corner, const TsGePoint3d& opposite) = nullptr;
    ENTITY* (*makeCylinder)(const TsGePoint3d& baseCenter, double radius, double height) = nullptr;
    ENTITY* (*makeSphere)(const TsGePoint3d& center, double radius) = nullptr;
    // A sheet swept from the curves along the vector, each face facing vector x the
    // curve's direction (null for a degenerate curve or vector, or when the kernel fails).
    ENTITY* (*extrudeCurves)(const std::vector<TsDbSweptCurve>& curves, const TsGeVector3d& along) = nullptr;
    // Kernel files. writeBodies writes copies of the bodies to the file (each copy goes
    // through the kernel's save callbacks, never the bodies themselves) and replaces the
    // file whole; readBodies reads the bodies of a kernel file (each through the kernel's
    // restore callbacks) and hands them to the caller. eOk; eFileAccessErr for a file
    // that cannot be written or read (only a regular file not above 256 MiB is read);
    // eInvalidInput for a body the kernel cannot copy or a file that holds no body or
    // something else; nothing is kept on failure.
    Tsrn::ErrorStatus (*writeBodies)(const std::vector<const ENTITY*>& bodies, const char* path) = nullptr;
    Tsrn::ErrorStatus (*readBodies)(const char* path, std::vector<ENTITY*>& bodies) = nullptr;
    // Snap points of the edge drawn with that selection marker, in model space: its
    // ends, its middle, the centre of a circular or elliptical edge, or the point of
    // the edge nearest the pick point; other modes give none. False for a marker
    // that names no edge of the body.
    bool (*edgeSnapPoints)(const ENTITY* body, int mode, std::intptr_t marker, const TsGePoint3d& pick,
                           std::vector<TsGePoint3d>& points) = nullptr;
    // What the whole line through `through` along `dir` meets, in model space, the hit
    // nearest the viewer (who looks along dir) first: the edges passing within
    // edgeRadius (none asked when it is 0) and the faces it crosses. False when the
    // input is not finite, dir has no length, or the kernel fails.
    bool (*rayHits)(const ENTITY* body, const TsGePoint3d& through, const TsGeVector3d& dir, double edgeRadius,
                    std::vector<TsDbBodyRayHit>& edges, std::vector<TsDbBodyRayHit>& faces) = nullptr;
};

void tsdbSetBodyHooks(const TsDbBodyHooks& hooks);
const TsDbBodyHooks& tsdbBodyHooks();
