#pragma once
// Features that make and cut a real kernel body and name its faces as
// features do, a body id that reaches that body, and a fixture that builds
// small models in a drawing's dependency graph and updates them.
#include "GraphTestSupport.h"

#include "depid/TsFwFaceId.h"
#include "feature/TsFwFeature.h"

#include <gkr/api.h>

#include <vector>

// Makes the body: a block from the origin to (sx, sy, sz). Its faces are
// named by side: 0 bottom, 1 top, 2 x = 0, 3 x = sx, 4 y = 0, 5 y = sy.
class FwTestBlockFeature : public TsFwFeature {
    TSRX_DECLARE_MEMBERS(FwTestBlockFeature);

public:
    double sx = 10, sy = 10, sz = 10;
    DbRef__TsFwPart part() const override { return DbRef__TsFwPart(); }
    Fw::Status compute(const TsFwComputeContext&) override;
};

// Cuts the body with a vertical tool through its whole height: a cylinder of
// radius r about (x, y), or with slot set a box of half widths (r, 1000)
// across the body. The tool's side faces are named 0x10000 | (k + 1) in
// kernel order (all 0x10001 with oneName).
class FwTestCutFeature : public TsFwFeature {
    TSRX_DECLARE_MEMBERS(FwTestCutFeature);

public:
    FwTestCutFeature() = default;
    // A cut that belongs to the part (not in its feature list).
    explicit FwTestCutFeature(const DbRef__TsFwPart& owner) : TsFwFeature(owner, 1, false) {}
    double x = 5, y = 5, r = 1;
    bool slot = false;
    // With slot, a square tool of half width r: a pocket through the block.
    bool pocket = false;
    // Every side face of the tool gets the first name.
    bool oneName = false;
    DbRef__TsFwPart part() const override { return DbRef__TsFwPart(); }
    Fw::Status compute(const TsFwComputeContext&) override;
};

struct NamingFixture : GraphFixture {
    // The body the features make, held by the part the body id stands for.
    static BODY* body;
    static TsDbObjectId part;
    TsDbObjectId bodyId;
    // The block: every edit recomputes the chain from it, as the body holds no history.
    TsDbObjectId base;

    NamingFixture();
    ~NamingFixture();

    TsDbObjectId addBlock(double sx, double sy, double sz);
    // A cut whose input is `after`.
    TsDbObjectId addCut(double x, double y, double r, const TsDbObjectId& after, bool slot = false);
    // Changes a feature and queues it for the next update.
    template <class F, class Fn>
    void edit(const TsDbObjectId& id, Fn fn);
    // Moves `node` to depend on `input` in place of its current feature input.
    void reconnect(const TsDbObjectId& node, const TsDbObjectId& input);
    Fw::Status update();

    // A face id of the face, added to the drawing and connected.
    TsDbObjectId addFaceId(FACE* face);
    Fw::Status target(const TsDbObjectId& faceId, FACE*& face) const;
    const TsFwFaceId* peekFaceId(const TsDbObjectId& id) const;

    // Faces of the body lying in the plane of the axis (0 x, 1 y, 2 z) at v.
    std::vector<FACE*> planarFaces(int axis, double v) const;
    // The body's faces on a cylinder, in body order.
    std::vector<FACE*> cylinderFaces() const;
    // The body's edges whose mid point lies on the line along the axis
    // (0 x, 1 y, 2 z) through (p, q) on the other two axes in x, y, z order.
    std::vector<EDGE*> edgesAlong(int axis, double p, double q) const;
};

template <class F, class Fn>
void NamingFixture::edit(const TsDbObjectId& id, Fn fn)
{
    withNode(id, [&](TsFwDepNode* n) {
        fn(*static_cast<F*>(n));
        n->queueForUpdate();
    });
    withNode(base, [](TsFwDepNode* n) { n->queueForUpdate(); });
}

// Middle of a face's box.
position faceCentre(FACE* face);
