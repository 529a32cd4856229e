/*
 * Turns a text and its font into kernel wires or sheets fitted to a text box in the sketch. The
 * outline comes as one list of contour wires per glyph; getWire joins them into one body, while
 * getLaminarBodies covers them and builds sheets glyph by glyph. Both measure the raw result,
 * scale, turn and shift it onto the box with getTransform, and then apply the sketch placement.
 * The static body set passes the contours of the current glyph to the base class through
 * getSurfaces, so it must be filled before each getMultiLoopLaminarBodies call and emptied
 * afterwards.
 */
#include "profile/KlvxTextProfile.h"

#include "profile/ContourSeparation.h"
#include "profile/ContourWireCollector.h"
#include "profile/FwProfileKernel.h"
#include "profile/TextOutline.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "sketch/TsFwVirtualCurve.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cmath>
#include <cstring>
#include <strings.h>

FW_DEFINE_DATABASE(KlvxTextProfile, TsFwClosedProfile2d, "KLVX_TEXT_PROFILE")

ENTITY_LIST KlvxTextProfile::mCurrentSurfaceBodySet;

namespace {
constexpr Fw::Status kLoopsTouch = static_cast<Fw::Status>(5126);
constexpr std::int32_t kFontRecordSize = static_cast<std::int32_t>(sizeof(LOGFONTA));

void deleteAll(ENTITY_LIST& bodies)
{
    // Slots emptied by remove come back null and are skipped, so bodies already taken out of the
    // list survive this.
    for (int i = 0; i < bodies.count(); ++i)
        if (bodies[i] != nullptr)
            api_del_entity(bodies[i]);
    bodies.clear();
}

void deleteAll(std::vector<ENTITY_LIST>& glyphs)
{
    for (ENTITY_LIST& l : glyphs)
        deleteAll(l);
    glyphs.clear();
}

struct FontSearch {
    const char* name;
    bool found = false;
};

// Returning 0 stops the enumeration at the first TrueType family with the wanted name, compared
// without regard to case.
int CheckCurrentFontCallback(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM data)
{
    auto* s = reinterpret_cast<FontSearch*>(data);
    if ((type & TRUETYPE_FONTTYPE) != 0 && ::strncasecmp(lf->lfFaceName, s->name, LF_FACESIZE) == 0) {
        s->found = true;
        return 0;
    }
    return 1;
}

struct DefaultSearch {
    LOGFONTA candidate{};
    bool any = false;
};

// Keeps the first TrueType family other than Marlett and replaces it when Arial turns up. For the
// order Marlett, X, Arial, Y, the first is skipped, X is kept, Arial replaces X, and Y ends the
// search. Without a TrueType family the candidate stays zeroed.
int GetDefaultFontCallback(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM data)
{
    auto* s = reinterpret_cast<DefaultSearch*>(data);
    if ((type & TRUETYPE_FONTTYPE) == 0 || ::strncasecmp(lf->lfFaceName, "Marlett", LF_FACESIZE) == 0)
        return 1;
    if (s->any && ::strncasecmp(s->candidate.lfFaceName, "Arial", LF_FACESIZE) == 0)
        return 0;   // Arial found: the next family ends the search
    if (!s->any || ::strncasecmp(lf->lfFaceName, "Arial", LF_FACESIZE) == 0) {
        s->candidate = *lf;
        s->any = true;
    }
    return 1;
}

// Only x and y are tested, since getTransform uses no other coordinate of the box.
bool finiteBox(const box& b)
{
    return !b.empty() && std::isfinite(b.low().x()) && std::isfinite(b.low().y()) && std::isfinite(b.high().x()) &&
           std::isfinite(b.high().y());
}
} // namespace

KlvxTextProfile::KlvxTextProfile() = default;

KlvxTextProfile::KlvxTextProfile(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                                 const DbRef<TsFwConstraintGroup>& group)
    : TsFwClosedProfile2d(part, plane, group, TsFwProfileDescriptorTsMePtrList())
{}

std::string KlvxTextProfile::getText() const
{
    assertReadEnabled();
    return mText;
}

void KlvxTextProfile::setText(const std::string& text)
{
    assertWriteEnabled();
    mText = text;
}

void KlvxTextProfile::setFont(const LOGFONTA& font)
{
    assertWriteEnabled();
    // The font is stored as given, even when it is not installed; getFont picks a substitute at
    // the time of reading.
    std::memcpy(&mFont, &font, sizeof mFont);
}

bool KlvxTextProfile::isSupportedFont(const LOGFONTA& font)
{
    // The extra zeroed character ends the name even when the face name fills its whole field.
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, font.lfFaceName, LF_FACESIZE);
    FontSearch search{name};
    HDC dc = GetDC(winMainWindow());
    EnumFontFamiliesA(dc, nullptr, &CheckCurrentFontCallback, reinterpret_cast<LPARAM>(&search));
    ReleaseDC(winMainWindow(), dc);
    return search.found;
}

LOGFONTA KlvxTextProfile::getDefaultFont() const
{
    DefaultSearch search;
    HDC dc = GetDC(winMainWindow());
    EnumFontFamiliesA(dc, nullptr, &GetDefaultFontCallback, reinterpret_cast<LPARAM>(&search));
    ReleaseDC(winMainWindow(), dc);
    LOGFONTA out = search.candidate;
    // Only width and weight carry over from the stored font. The height need not, because
    // getTransform scales the outline to the text box.
    out.lfWidth = mFont.lfWidth;
    out.lfWeight = mFont.lfWeight;
    return out;
}

LOGFONTA KlvxTextProfile::getFont() const
{
    assertReadEnabled();
    // The stored font is left unchanged when a substitute is returned, so the original takes
    // effect again where it is installed.
    return isSupportedFont(mFont) ? mFont : getDefaultFont();
}

// The caller owns the wires in the returned lists and has to delete those it does not hand on.
std::vector<ENTITY_LIST> KlvxTextProfile::outline() const
{
    ContourWireCollector collector;
    {
        const TextOutline text(getFont(), mText);
        text.accept(collector);
    }
    return collector.takeResult();
}

bool KlvxTextProfile::hasOutline() const
{
    std::vector<ENTITY_LIST> glyphs = outline();
    const bool any = !glyphs.empty();
    deleteAll(glyphs);
    return any;
}

// Numbers the coedges first and then the vertices, and packs contour and index into 16 bits: six
// for the contour, ten for the index. Contour 65 with index 1030 gives 1 * 1024 + 6 = 1030, and
// the largest tag is 63 * 1024 + 1023 = 65535. Tags therefore repeat after 64 contours or 1024
// entities.
bool KlvxTextProfile::tagContour(BODY* body, int contour)
{
    ENTITY_LIST list;
    for (ENTITY* c : body->entities(GK_COEDGE))
        list.add(c);
    for (ENTITY* v : body->entities(GK_VERTEX))
        list.add(v);
    for (int i = 0; i < list.count(); ++i)
        new ATTRIB_PROFTAG(list[i], static_cast<std::uint16_t>((contour % 64) * 1024 + (i % 1024)));
    return true;
}

// Merges the contours into the first wire found, unscaled and unplaced. On failure `out` still
// holds what was joined so far, so callers must delete or pass on the body even when the status is
// an error. A text without contours gives eOk and null.
Fw::Status KlvxTextProfile::getWireInSketchPlane(BODY*& out) const
{
    out = nullptr;
    std::vector<ENTITY_LIST> glyphs = outline();
    Fw::Status status = Fw::eOk;
    for (ENTITY_LIST& glyph : glyphs)
        for (int i = 0; i < glyph.count(); ++i) {
            auto* wire = static_cast<BODY*>(glyph[i]);
            if (wire == nullptr)
                continue;
            // Taking the wire out of its list keeps the final deleteAll from freeing it a second
            // time. The loop relies on the slot staying in place, so that later indices do not
            // shift.
            glyph.remove(wire);
            if (status != Fw::eOk) {
                api_del_entity(wire);
                continue;
            }
            tagContour(wire, 0);
            if (out == nullptr) {
                out = wire;
                continue;
            }
            // Contours of a text never meet; one that does ends the wire there.
            if (FwProfile::wiresMeet(wire, out) || !api_combine_body(wire, out).ok()) {
                api_del_entity(wire);
                FwProfile::printMessage(7, "\nProfile is self-intersecting.");
                status = Fw::eGenericError;
            }
        }
    deleteAll(glyphs);
    return status;
}

// Takes the start point of each of the four box lines as a corner. One missing or unbounded line
// fails the whole call, and `pts` may then be partly filled.
bool KlvxTextProfile::boxCorners(position (&pts)[4]) const
{
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return false;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group->getGeometryNodes(nodes);
    if (nodes.length() < 6)
        return false;   // the box lines are the nodes at 2 to 5
    for (int i = 0; i < 4; ++i) {
        DbRef<TsFwConstrainedGeometry> node(nodes[2 + i].id(), TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> vg(node.isOpen() ? node->refTsFwVirtualGeometry().id() : TsDbObjectId(),
                                      TsDb::kForRead);
        const auto* line = vg.isOpen() ? TsFwVirtualCurve::cast(vg.get()) : nullptr;
        if (line == nullptr || line->isBounded() == 0)
            return false;
        const TsGePoint3d p = line->startPoint();
        pts[i] = position(p.x, p.y, p.z);
    }
    return true;
}

Fw::Status KlvxTextProfile::getWireAsBox(BODY*& out) const
{
    out = nullptr;
    position corners[4];
    if (!boxCorners(corners))
        return Fw::eGenericError;
    // The first corner is repeated as the fifth point to close the rectangle.
    const position pts[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    return api_make_wire(nullptr, 5, pts, out).ok() && out != nullptr ? Fw::eOk : Fw::eGenericError;
}

// Corner 0 is the origin, corners 0 to 1 give the baseline and corners 1 to 2 the height. Corners
// (2,1), (10,1), (10,4), (2,4) yield origin (2,1), angle 0 and height 3. Without a box the answer
// is still true, with the text at the sketch origin, unturned and one unit high.
bool KlvxTextProfile::textBox(position& origin, double& angle, double& height) const
{
    origin = position(0, 0, 0);
    angle = 0;
    height = 1.0;
    position corners[4];
    if (!boxCorners(corners))
        return true;   // no box: the defaults
    // A box whose corners give no baseline or no height places nothing.
    for (const position& c : corners)
        if (!std::isfinite(c.x()) || !std::isfinite(c.y()) || !std::isfinite(c.z()))
            return false;
    const vector base = corners[1] - corners[0];
    origin = corners[0];
    height = (corners[2] - corners[1]).len();
    // The negated comparisons also reject a length that is not a number.
    if (!(base.len() > resabs) || !(height > resabs) || !std::isfinite(height))
        return false;
    angle = angle_between(vector(1, 0, 0), base, unit_vector(0, 0, 1));
    return std::isfinite(angle);
}

bool KlvxTextProfile::getTransform(transf& out, const box& outlineBox) const
{
    position origin;
    double angle = 0, height = 1;
    TsGeMatrix3d placed;
    if (!finiteBox(outlineBox) || !textBox(origin, angle, height) || placement(placed) != Fw::eOk)
        return false;
    const double extent = outlineBox.high().y() - outlineBox.low().y();
    // An outline without vertical extent cannot be scaled to a height and would divide by zero
    // below.
    if (!(extent > resabs))
        return false;
    // The factors apply from left to right: lower left corner to zero, scale, turn, then shift to
    // the box. With an outline from (0,-5) to (40,15), height 10, angle 0 and origin (2,1), the
    // scale is 10 / 20 = 0.5, and the upper right corner goes to (40,20), (20,10) and finally
    // (22,11).
    out = translate_transf(vector(-outlineBox.low().x(), -outlineBox.low().y(), 0)) * scale_transf(height / extent) *
          rotate_transf(angle, vector(0, 0, 1)) * translate_transf(vector(origin.x(), origin.y(), 0));
    return true;
}

// Measures the unscaled outline, which is enough because getTransform scales both directions
// alike. An outline 40 wide and 20 high gives 0.5; when none can be built, the unit box gives 1.
double KlvxTextProfile::getTextHToLRatio() const
{
    BODY* wire = nullptr;
    box b(position(0, 0, 0), position(1, 1, 0));
    if (getWireInSketchPlane(wire) == Fw::eOk && wire != nullptr)
        b = get_body_box(wire);
    if (wire != nullptr)
        api_del_entity(wire);
    const double dx = b.high().x() - b.low().x();
    return dx > 0 ? (b.high().y() - b.low().y()) / dx : 1.0;
}

// The check, visitor and loop arguments have no effect here. When joining the contours failed part
// way, the caller receives the placed partial body together with the error status.
Fw::Status KlvxTextProfile::getWire(BODY*& out, int, SketchVisitor*, int)
{
    out = nullptr;
    BODY* body = nullptr;
    const Fw::Status st = getWireInSketchPlane(body);
    if (body == nullptr)
        return st;
    transf t;
    TsGeMatrix3d m;
    if (!getTransform(t, get_body_box(body)) || placement(m) != Fw::eOk) {
        FwProfile::printMessage(82, "\nThe text box has no height.", 115);
        api_del_entity(body);
        return Fw::eGenericError;
    }
    // The null transform folds the text scaling into the geometry, so that placeBody starts from a
    // body without a transform of its own.
    if (!api_apply_transf(body, t).ok() || !api_change_body_trans(body, nullptr).ok() ||
        !FwProfile::placeBody(body, m).ok()) {
        api_del_entity(body);
        return Fw::eAcisError;
    }
    out = body;
    return st;
}

int KlvxTextProfile::getSurfaces(ENTITY_LIST& out)
{
    // Copies: the closed profile consumes what it is given, and the contours stay here
    // for a retry one by one.
    for (int i = 0; i < mCurrentSurfaceBodySet.count(); ++i)
        if (auto* b = static_cast<BODY*>(mCurrentSurfaceBodySet[i])) {
            BODY* copy = nullptr;
            if (!api_copy_body(b, copy).ok() || copy == nullptr)
                return 0;
            out.add(copy);
        }
    return 1;
}

// Works in two stages: sheets are made for each glyph in outline coordinates, then the whole set
// is fitted to the text box and placed. `out` is not cleared and receives either the complete set
// or nothing.
Fw::Status KlvxTextProfile::getLaminarBodies(ENTITY_LIST& out, bool keepSheet, SketchVisitor*)
{
    std::vector<ENTITY_LIST> glyphs = outline();
    Fw::Status status = Fw::eOk;
    int contour = 0;
    ENTITY_LIST made;
    for (ENTITY_LIST& glyph : glyphs) {
        for (int i = 0; i < glyph.count(); ++i)
            if (glyph[i] != nullptr)
                FwProfile::separateTouchingPoints(static_cast<BODY*>(glyph[i]));
        std::vector<BODY*> covered;
        for (int i = 0; i < glyph.count(); ++i) {
            auto* wire = static_cast<BODY*>(glyph[i]);
            if (wire == nullptr)
                continue;
            glyph.remove(wire);
            BODY* sheet = wire;
            if (tagContour(sheet, contour) && coverContour(sheet))
                covered.push_back(sheet);
            // The number advances even when a contour could not be covered, and it runs on across
            // glyphs, so a contour's tag depends on its position in the text alone.
            ++contour;
        }
        if (covered.empty())
            continue;
        mCurrentSurfaceBodySet.clear();
        // The contours of one glyph go in together, so the two of an "o" reach the base class in a
        // single call.
        for (BODY* s : covered)
            mCurrentSurfaceBodySet.add(s);
        ENTITY_LIST sheets;
        status = getMultiLoopLaminarBodies(sheets, keepSheet, false);
        if (status == kLoopsTouch) {
            // Contours of a glyph that touch: each becomes a sheet of its own.
            deleteAll(sheets);
            for (BODY* s : covered) {
                mCurrentSurfaceBodySet.clear();
                mCurrentSurfaceBodySet.add(s);
                status = getMultiLoopLaminarBodies(sheets, keepSheet, false);
                if (status != Fw::eOk)
                    break;
            }
        }
        // The set is emptied before its bodies are deleted, so it never keeps pointers to freed
        // contours.
        mCurrentSurfaceBodySet.clear();
        for (BODY* s : covered)
            api_del_entity(s);
        if (status != Fw::eOk) {
            deleteAll(sheets);   // the glyph adds nothing
            break;
        }
        made.add(sheets);
    }
    deleteAll(glyphs);
    // One failed glyph discards the sheets of the glyphs before it. A text that yields no sheets
    // returns eOk and adds nothing.
    if (status != Fw::eOk || made.iteration_count() == 0) {
        deleteAll(made);
        return status;
    }
    // One box around the sheets of the whole text gives them a common transform, which keeps the
    // spacing between glyphs. Fitting each glyph to its own box would stretch them to equal
    // height.
    box all;
    for (int i = 0; i < made.count(); ++i)
        if (made[i] != nullptr)
            all |= get_body_box(static_cast<BODY*>(made[i]));
    transf t;
    TsGeMatrix3d m;
    if (!getTransform(t, all) || placement(m) != Fw::eOk) {
        FwProfile::printMessage(82, "\nThe text box has no height.", 115);
        deleteAll(made);
        return Fw::eGenericError;
    }
    for (int i = 0; i < made.count(); ++i) {
        auto* b = static_cast<BODY*>(made[i]);
        if (b == nullptr)
            continue;
        if (!api_apply_transf(b, t).ok() || !api_change_body_trans(b, nullptr).ok() || !FwProfile::placeBody(b, m).ok()) {
            deleteAll(made);
            return Fw::eAcisError;
        }
    }
    out.add(made);
    return Fw::eOk;
}

// Shows the rectangle of the text box in place of the letters, so no outline is built and the
// self-intersection flag stays false. Unlike textBox, it fails when the box lines are missing.
Fw::Status KlvxTextProfile::getWireForPointDisplay(BODY*& out, bool* selfIntersecting)
{
    out = nullptr;
    if (selfIntersecting != nullptr)
        *selfIntersecting = false;
    BODY* wire = nullptr;
    const Fw::Status st = getWireAsBox(wire);
    TsGeMatrix3d m;
    if (st != Fw::eOk || placement(m) != Fw::eOk || !FwProfile::placeBody(wire, m).ok()) {
        if (wire != nullptr)
            api_del_entity(wire);
        return st != Fw::eOk ? st : Fw::eGenericError;
    }
    out = wire;
    return Fw::eOk;
}

TsMeDBString KlvxTextProfile::userName() const { return FwProfile::resourceOrDefault(1982, "Text profile").c_str(); }

const char* KlvxTextProfile::uiName() const
{
    // Static storage keeps the returned pointer valid after the call.
    static const std::string name = FwProfile::resourceOrDefault(1983, "TextProfile");
    return name.c_str();
}

Tsrn::ErrorStatus KlvxTextProfile::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwClosedProfile2d::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Other filers get the base fields alone. dwgInFields tests the same two types, and both tests
    // must change together or the reader loses its place.
    if (filer->filerType() != TsDb::kFileFiler && filer->filerType() != TsDb::kUndoFiler)
        return filer->filerStatus();
    filer->writeString(mText);
    // The size goes ahead of the bytes so that the reader can check it before filling its font
    // structure.
    filer->writeInt32(kFontRecordSize);
    filer->writeBytes(&mFont, sizeof mFont);
    filer->writeSoftPointerId(mDisplay);
    return filer->filerStatus();
}

// Reads into locals and assigns them at the end, so a record that breaks off leaves text, font and
// display as they were, although the base fields have already been read.
Tsrn::ErrorStatus KlvxTextProfile::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwClosedProfile2d::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filer->filerType() != TsDb::kFileFiler && filer->filerType() != TsDb::kUndoFiler)
        return filer->filerStatus();
    std::string text;
    std::int32_t count = 0;
    if (filer->readString(&text) != Tsrn::eOk || filer->readInt32(&count) != Tsrn::eOk)
        return filer->filerStatus();
    // The record is the 60-byte font description; a longer or negative count is damage.
    if (count < 0 || count > kFontRecordSize)
        return Tsrn::eInvalidInput;
    LOGFONTA font;
    // A shorter record is accepted and its missing tail stays zero: a count of 40 fills 40 bytes
    // and leaves the last 20 cleared.
    std::memset(&font, 0, sizeof font);
    if (count > 0 && filer->readBytes(&font, static_cast<std::uint32_t>(count)) != Tsrn::eOk)
        return filer->filerStatus();
    TsDbSoftPointerId display;
    if (filer->readSoftPointerId(&display) != Tsrn::eOk)
        return filer->filerStatus();
    mText = text;
    mFont = font;
    mDisplay = TsDbObjectId(display);
    return filer->filerStatus();
}
