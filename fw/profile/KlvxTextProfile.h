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

class KlvxTextProfile : public TsFwClosedProfile2d {
public:
    FW_DECLARE_DATABASE_MEMBERS(KlvxTextProfile);

    KlvxTextProfile();
    KlvxTextProfile(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group);

    std::string getText() const;
    void setText(const std::string& text);
    // The font when an installed TrueType family has its face name, else the default.
    LOGFONTA getFont() const;
    void setFont(const LOGFONTA& font);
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

    static bool isSupportedFont(const LOGFONTA& font);

protected:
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

    std::string mText;
    LOGFONTA mFont{};
    TsDbObjectId mDisplay;

    static ENTITY_LIST mCurrentSurfaceBodySet;
};
