#pragma once
// A closed profile whose loops are the glyph contours of a text in a TrueType
// font. Its sketch is a rectangle, the text box: the outline is scaled to the
// box's height, its baseline runs along the box's first side and its lower-left
// corner sits on the box's first corner. Every contour is tagged (contour
// number in the loop's place of the tag) so features can name their faces.
#include "profile/TsFwClosedProfile2d.h"

#include <win/WinGdi.h>

#include <string>
#include <vector>

class box;
class position;
class transf;
class EDGE;
class ENTITY;
class TsFwGeomConstraint;
class TsGePoint3d;
class TsGiWorldDraw;

class KlvxTextProfile : public TsFwClosedProfile2d {
public:
    FW_DECLARE_DATABASE_MEMBERS(KlvxTextProfile);

    KlvxTextProfile();
    KlvxTextProfile(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group);
    ~KlvxTextProfile() override;

    std::string getText() const;
    void setText(const std::string& text);
    // The font when an installed TrueType family has its face name, else the default.
    LOGFONTA getFont() const;
    void setFont(const LOGFONTA& font);
    // Whether the text gives at least one contour in its font.
    bool hasOutline() const;
    // Height over length of the outline; 1 when there is none.
    double getTextHToLRatio() const;
    const TsDbObjectId& displayId() const { return mDisplay; }

    // The contours in model space as one tagged wire body; 0 and no body when the
    // text gives no outline; 5000 when two contours meet (the contours so far).
    Fw::Status getWire(BODY*& out, int checkSelfIntersection, SketchVisitor* visitor, int loop) override;
    // One sheet per glyph region, holes included, in model space.
    Fw::Status getLaminarBodies(ENTITY_LIST& out, bool keepSheet, SketchVisitor* visitor) override;
    // The text box's wire in model space.
    Fw::Status getWireForPointDisplay(BODY*& out, bool* selfIntersecting = nullptr) override;
    bool hasMultipleLoops() const override { return true; }

    TsMeDBString userName() const override;
    const char* uiName() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // A copied text profile writes the source's text in the source's font.
    int replicateSketchNodes(const TsFwConstrainedSketch& source, const SketchResolverDb& map) override;

    static bool isSupportedFont(const LOGFONTA& font);

    // --- the text box (a rectangle of sketch lines) and the display ----------------
    // Makes the sketch of a new text profile: the four box lines p0 p1, p1 p2, p2 p3,
    // p3 p0 (p0 p1 the baseline, world points) and the two hidden diagonals become the
    // group's nodes 2 to 7, with the rectangle's constraints, a hidden angle dimension
    // between the diagonals and the height dimension p0 p3, each on a new part
    // parameter; p0 is fixed in a part without a body; the display is shown. Made by
    // the sketch commands (TextBoxSketch.cpp), which own the box's curves and dimensions.
    Fw::Status initConstraintGroup(const TsGePoint3d (&corners)[4]);
    // The hidden angle dimension takes the text's aspect (2 atan(height / length)): the
    // next update gives the box the text's proportions at its height. 5000 without
    // the angle dimension or its parameter.
    Fw::Status adjustBoundingRectangle();
    Fw::Status createTextDisplay(const TsDbObjectId& space);
    // Makes the display in the space, or shows the one there is.
    Fw::Status showTextDisplay(const TsDbObjectId& space);
    // The display is hidden (not erased).
    void eraseTextDisplay();
    // Diagonals and the angle dimension stay hidden.
    void hideSupportNodes();
    // A constraint the user may delete: one without the protection flag.
    bool canDelete(const DbRef<TsFwGeomConstraint>& node) const;
    // The group's constraints but the hidden angle dimension.
    Fw::Status getDrawableConstraints(TsFwGeomConstraintTsMeDbRefArray& out) const override;
    // A host line of the box, or the host entity of a protected constraint.
    bool isProtected(const TsDbObject* entity) const;
    // Whether the erased ids take the whole text sketch with them: it is consumed, or
    // they hold four host lines.
    bool isErasingSketch(const std::vector<TsDbObjectId>& ids) const override;

    // --- the host's edits and erasures of the box, and the feature's states -----------
    // The box reshaped by FILLET, TRIM, CHAMFER or BREAK: refused (5014). Any
    // other edit marks the group edited (the display is redrawn when the
    // transaction ends) unless the whole part is being moved.
    Fw::Status objectModified(const TsDbObject* object) override;
    // Whether an edit of the box was seen in the transaction that is running.
    bool boxEdited() const { return mBoxEdited; }
    // Refused (5014): erasing this profile's display, a box line or a protected
    // constraint's dimension on its own.
    Fw::Status objectErased(const TsDbObject* object, bool erasing) override;
    // The group edited or dragged: the sketch's handling, then the display redraws.
    void transactionEnding(const TsDbObject* object) override;
    bool defersRefusedErasures() const override { return true; }
    // The display is hidden while a feature uses the profile, shown again after.
    void consume() override;
    void unconsume() override;
    void unblank() override;
    // With show set the display is made anew in the owner space.
    int makeActive(const TsGeMatrix3d& partInstance, const TsDbObjectId& owner, int show, int flag) override;
    // The reactor hears the display again.
    void postRestore() override;
    // The feature's rule: a text profile can be edited whether or not it is consumed.
    int isEditable() const override { return TsFwFeature::isEditable(); }
    // The box and the glyph outlines are the profile's own: no curve is added
    // to the box sketch, and no swept glyph is edited as sketch geometry.
    bool canAppend() const override { return false; }
    bool isSweptGeometryEditable() const override { return false; }
    // Consumed: 0 (the consuming feature is edited); else the user-interface
    // module's edit of the text (5000 without that module).
    Fw::Status edit(TsFwFeatureId& id) override;
    // Consumed: the feature's edit; else 5021 (no input).
    Fw::Status edit(TsFwPartInstance& instance, FACE* face, const TsGePoint3d& point,
                    const TsGeMatrix3d& xform) override;

    // The outline in the display; while the box is dragged from a cache of sheets.
    void drawDisplay(TsGiWorldDraw* wd) const override;
    void drawTextOutline(TsGiWorldDraw* wd) const;
    static void drawEdge(EDGE* edge, TsGiWorldDraw* wd);
    void cacheTextOutline() const;
    bool hasCache() const { return !mOutlineCache.empty(); }
    void clearCache() const;
    void drawCache(TsGiWorldDraw* wd) const;

protected:
    // Erasing the profile erases its display.
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The covered contours of the glyph being made into sheets.
    int getSurfaces(ENTITY_LIST& out) override;

private:
    LOGFONTA getDefaultFont() const;
    // The glyphs' contour wires in font units, one list per glyph; the caller owns them.
    std::vector<ENTITY_LIST> outline() const;
    Fw::Status getWireInSketchPlane(BODY*& out) const;
    // The first corners of the four box lines (the group's nodes 2 to 5); false without them.
    bool boxCorners(position (&pts)[4]) const;
    Fw::Status getWireAsBox(BODY*& out) const;
    // Font units into model space for an outline of the given box; false when the
    // box or the text box cannot give a placement of finite, non-zero size.
    bool getTransform(transf& out, const box& outlineBox) const;
    static bool tagContour(BODY* body, int contour);
    // The text box's first corner, baseline angle and height; the defaults without a
    // box, false for a box of no baseline or height.
    bool textBox(position& origin, double& angle, double& height) const;

    // The box line nodes' host entities, and the constraint nodes of the group.
    void getGroupItems(std::vector<TsDbObjectId>& geometry, TsFwGeomConstraintTsMeDbRefArray& constraints) const;
    // The first angle constraint of the group (the hidden one between the diagonals).
    DbRef<TsFwGeomConstraint> angleConstraint() const;
    // Erases the display entity (as its profile, not as the user).
    void eraseDisplayEntity();
    // The sketch's reactor hears the display (refusing its erasure on its own).
    void attachReactorToDisplay() const;

    std::string mText;
    LOGFONTA mFont{};
    TsDbObjectId mDisplay;
    mutable std::vector<ENTITY*> mOutlineCache;
    // A host edit changed the box in the running transaction (not filed).
    bool mBoxEdited = false;

    static ENTITY_LIST mCurrentSurfaceBodySet;
};
