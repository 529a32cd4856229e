#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <tsdb/TsDbObject.h>
#include <tsdb/entities/TsCmColor.h>
#include <tsdb/entities/TsDbExtents.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsdb/entities/TsGiWorldDraw.h>
#include <tsge/TsGePlane.h>

class TsGiRecordingDraw;

namespace TsDb {
enum LineWeight {
    kLnWt000 = 0,
    kLnWt025 = 25,
    kLnWt050 = 50,
    kLnWt100 = 100,
    kLnWt200 = 200,
    kLnWtByLayer = -1,
    kLnWtByBlock = -2,
    kLnWtByLwDefault = -3,
};

enum OsnapMode {
    kOsModeEnd = 1,
    kOsModeMid = 2,
    kOsModeCen = 3,
    kOsModeNode = 4,
    kOsModeQuad = 5,
    kOsModeIns = 7,
    kOsModePerp = 8,
    kOsModeNear = 10,
};

enum Planarity { kNonPlanar = 0, kPlanar = 1, kLinear = 2 };
} // namespace TsDb

// Base of everything that lives in a block: common properties (colour, layer, linetype,
// linetype scale, lineweight, visibility), drawing, grips, snaps, transformation,
// explode and listing. An entity without a layer takes the database defaults when it is
// first closed in its database.
class TsDbEntity : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsDbEntity);

    TsDbEntity();
    ~TsDbEntity() override;

    TsDbObjectId blockId() const { return ownerId(); }

    // Properties. doSubents is accepted for the callers that pass it; entities here have
    // no separately coloured sub-entities. The colour setters may be overridden: the
    // host's own commands reach an entity's colour through them.
    TsCmColor color() const;
    virtual Tsrn::ErrorStatus setColor(const TsCmColor& color, bool doSubents = true);
    short colorIndex() const;
    // eOutOfRange-like refusal (eInvalidInput) for indices outside 0..256.
    virtual Tsrn::ErrorStatus setColorIndex(short colorIndex, bool doSubents = true);
    std::string layer() const;
    TsDbObjectId layerId() const;
    // eKeyNotFound when the database has no layer of that name.
    Tsrn::ErrorStatus setLayer(const char* layerName, bool doSubents = true);
    Tsrn::ErrorStatus setLayer(const TsDbObjectId& layerId, bool doSubents = true);
    std::string linetype() const;
    TsDbObjectId linetypeId() const;
    Tsrn::ErrorStatus setLinetype(const char* linetypeName, bool doSubents = true);
    Tsrn::ErrorStatus setLinetype(const TsDbObjectId& linetypeId, bool doSubents = true);
    double linetypeScale() const;
    Tsrn::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);
    TsDb::LineWeight lineWeight() const;
    Tsrn::ErrorStatus setLineWeight(TsDb::LineWeight weight, bool doSubents = true);
    TsDb::Visibility visibility() const;
    Tsrn::ErrorStatus setVisibility(TsDb::Visibility visibility, bool doSubents = true);
    // Colour, layer, linetype, linetype scale, lineweight and visibility of another entity.
    Tsrn::ErrorStatus setPropertiesFrom(const TsDbEntity* entity, bool doSubents = true);
    // The database's current layer, linetype, colour, linetype scale and lineweight.
    void setDatabaseDefaults(TsDbDatabase* db = nullptr);

    // Drawing. worldDraw answers true when the drawing is complete, false to be asked
    // again per viewport. draw() draws the entity into the display recorder, if any.
    virtual bool worldDraw(TsGiWorldDraw* wd) const;
    virtual void viewportDraw(TsGiViewportDraw* vd) const;
    // Puts the entity's colour, layer, linetype, linetype scale and lineweight into the
    // traits before drawing; answers flags for the graphics system (0: none).
    virtual std::uint32_t setAttributes(TsGiDrawableTraits* traits) const;
    Tsrn::ErrorStatus draw() const;
    static TsGiRecordingDraw* setDisplayRecorder(TsGiRecordingDraw* recorder);
    static TsGiRecordingDraw* displayRecorder();
    // Highlight state of the whole entity or of a sub-entity path (recorded only).
    virtual Tsrn::ErrorStatus highlight(const TsDbFullSubentPath& path = TsDbFullSubentPath(),
                                        bool highlightAll = false) const;
    virtual Tsrn::ErrorStatus unhighlight(const TsDbFullSubentPath& path = TsDbFullSubentPath(),
                                          bool highlightAll = false) const;
    bool isHighlighted() const { return mHighlighted; }
    // Whether that sub-entity path is highlighted (a path without a sub-entity: the entity).
    bool isHighlighted(const TsDbFullSubentPath& path) const;
    // The sub-entity paths highlighted now, in the order they were highlighted.
    const std::vector<TsDbFullSubentPath>& highlightedSubents() const { return mHighlightedSubents; }

    // Grips: the point form. The grip-data form answers eNotImplemented.
    virtual Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                            std::vector<int>& geomIds) const;
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints) const;
    Tsrn::ErrorStatus getGripPoints(std::vector<void*>& grips, double curViewUnitSize, int gripSize,
                                    const TsGeVector3d& curViewDir, int bitflags) const;
    // Moves the grips of the given indices by offset; the base applies a translation when
    // every grip moves and answers eNotApplicable otherwise.
    virtual Tsrn::ErrorStatus moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset);
    virtual Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                             const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                             const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                             std::vector<int>& geomIds) const;

    // Geometry.
    virtual Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform);
    // A transformed clone (not in a database); eNotApplicable when the entity refuses.
    virtual Tsrn::ErrorStatus getTransformedCopy(const TsGeMatrix3d& xform, TsDbEntity*& entity) const;
    // Simpler entities that together look like this one (new, not in a database, owned by
    // the caller). eNotApplicable for entities that do not explode.
    virtual Tsrn::ErrorStatus explode(std::vector<TsDbEntity*>& entitySet) const;
    virtual Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const;
    virtual Tsrn::ErrorStatus getPlane(TsGePlane& plane, TsDb::Planarity& planarity) const;
    virtual bool isPlanar() const;
    // Copy to drag with (default: a clone).
    virtual TsDbEntity* cloneMeForDragging();

    // Sub-entities (bodies have faces and edges; others have none).
    virtual Tsrn::ErrorStatus getSubentPathsAtGsMarker(TsDb::SubentType type, std::intptr_t gsMark,
                                                       const TsGePoint3d& pickPoint, const TsGeMatrix3d& viewXform,
                                                       int& numPaths, TsDbFullSubentPath*& subentPaths,
                                                       int numInserts = 0,
                                                       const TsDbObjectId* entityAndInsertStack = nullptr) const;
    virtual TsDbEntity* subentPtr(const TsDbFullSubentPath& path) const;
    virtual TsDbEntity* internalSubentPtr(const TsDbFullSubentPath& path) const;
    virtual Tsrn::ErrorStatus internalSubentId(const TsDbFullSubentPath& path, TsDbSubentId& id) const;

    // Prints the entity's description through the list printer.
    virtual void list() const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer) override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subClose() override;
    // One DXF item for this class or a parent; false when no class here knows the code.
    virtual bool dxfInItem(const TsResBufItem& item);
    // The "Layer:"/"Color:" lines every list starts with, after the class's title.
    void listCommon(std::string& out, const char* title) const;
    static std::string formatPoint(const TsGePoint3d& p);
    static std::string formatDouble(double v);

private:
    short mColor = TsCmColor::kByLayer;
    TsDbObjectId mLayer;
    TsDbObjectId mLinetype;
    double mLinetypeScale = 1.0;
    int mLineWeight = TsDb::kLnWtByLayer;
    TsDb::Visibility mVisibility = TsDb::kVisible;
    mutable bool mHighlighted = false;
    mutable std::vector<TsDbFullSubentPath> mHighlightedSubents;
};
