/*
 * Implements the font side of GDI on FreeType. The font folders are scanned once into a sorted
 * list of faces, which enumeration and font creation search; a created font, once selected into a
 * device context, supplies raw font tables and glyph outlines. Handles are the addresses of
 * objects recorded in the shared Gdi state and are looked up there before use, so an unknown or
 * released one is refused. The usual order is to create a font, get a context, select the font and
 * then query.
 */
#include <win/WinFile.h>
#include <win/WinGdi.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 64 shifted left by 20 is 67,108,864 bytes, or 64 MiB.
constexpr std::uintmax_t kMaxFontFileSize = 64u << 20;

// One face of a font file. A collection file yields several entries with the same path, so the
// index is needed to open the right one again.
struct FaceInfo {
    std::string file;
    long index = 0;
    std::string family, style;
    bool bold = false, italic = false;
    bool trueType = false;   // quadratic outlines ('glyf')
    unsigned unitsPerEm = 0;
};

// A created font. It owns its FreeType face until DeleteObject, and it copies the face description
// so that it stays valid when the scanned list is cleared.
struct FontObj {
    FaceInfo info;
    LONG height = 0;   // em height in device units
    FT_Face face = nullptr;
};

struct DcObj {
    // Borrowed: releasing the context leaves the font alive, and deleting the font resets this to
    // null.
    FontObj* font = nullptr;
};

struct Gdi {
    FT_Library lib = nullptr;
    bool scanned = false;
    std::vector<FaceInfo> faces;   // sorted by family, then style
    // Live objects only. Membership in these sets is what makes a handle valid, so creation must
    // insert and deletion must erase.
    std::set<FontObj*> fonts;
    std::set<DcObj*> dcs;
};

Gdi& gdi()
{
    static Gdi g;
    return g;
}


std::vector<std::string> fontDirs()
{
    std::vector<std::string> dirs;
    // A non-empty variable replaces the default folders instead of adding to them. Empty parts are
    // dropped: "a::b" gives a and b.
    if (const char* env = std::getenv("FW_FONT_PATH"); env && *env) {
        std::stringstream ss(env);
        std::string d;
        while (std::getline(ss, d, ':'))
            if (!d.empty())
                dirs.push_back(d);
        return dirs;
    }
    dirs.push_back("/usr/share/fonts");
    if (const char* home = std::getenv("HOME"))
        dirs.push_back(std::string(home) + "/.fonts");
    return dirs;
}

void scan()
{
    Gdi& g = gdi();
    if (g.scanned)
        return;
    // Set before the work starts, so a failed FreeType start is not repeated by each call;
    // winReloadFonts allows another attempt.
    g.scanned = true;
    if (g.lib == nullptr && FT_Init_FreeType(&g.lib) != 0) {
        g.lib = nullptr;
        return;
    }
    for (const std::string& dir : fontDirs()) {
        std::error_code ec;
        // A folder that is missing or cannot be opened sets ec, so its loop body is not entered
        // and the next folder is tried.
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec))
                continue;
            const std::string ext = winUpper(it->path().extension().string());
            if (ext != ".TTF" && ext != ".TTC" && ext != ".OTF")
                continue;
            // A font file is outside input: one beyond any real font's size is not read.
            const auto bytes = it->file_size(ec);
            if (ec || bytes > kMaxFontFileSize)
                continue;
            const std::string file = it->path().string();
            FT_Face face;
            // Index -1 opens the file just to learn how many faces it holds.
            if (FT_New_Face(g.lib, file.c_str(), -1, &face) != 0)
                continue;
            const long count = face->num_faces;
            FT_Done_Face(face);
            for (long i = 0; i < count; ++i) {
                if (FT_New_Face(g.lib, file.c_str(), i, &face) != 0)
                    continue;
                // Bitmap-only faces are left out because they have no outlines to return, and a
                // face without a family name could not be looked up.
                if (face->family_name && FT_IS_SCALABLE(face)) {
                    FaceInfo f;
                    f.file = file;
                    f.index = i;
                    f.family = face->family_name;
                    f.style = face->style_name ? face->style_name : "";
                    f.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
                    f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
                    FT_ULong len = 0;
                    // With no buffer and a length of 0 FreeType only reports the table's size, so
                    // success means the table exists.
                    f.trueType = FT_Load_Sfnt_Table(face, FT_MAKE_TAG('g', 'l', 'y', 'f'), 0, nullptr, &len) == 0;
                    f.unitsPerEm = face->units_per_EM;
                    // The name must fit lfFaceName with its zero. A shortened name would be
                    // enumerated but not found again by CreateFontIndirectA.
                    if (f.family.size() < LF_FACESIZE)
                        g.faces.push_back(f);
                }
                FT_Done_Face(face);
            }
        }
    }
    std::sort(g.faces.begin(), g.faces.end(), [](const FaceInfo& a, const FaceInfo& b) {
        // Compared without case, so that the faces of one family stand together; EnumFontFamiliesA
        // relies on this when it skips repeats by looking at the previous name alone.
        const int c = ::strcasecmp(a.family.c_str(), b.family.c_str());
        if (c != 0)
            return c < 0;
        // Within a family the rank is regular 0, bold 1, italic 2 and bold italic 3, so the
        // plainest face comes first. The file name then keeps the order of different files
        // independent of the directory listing.
        if (a.bold != b.bold || a.italic != b.italic)
            return (a.bold ? 1 : 0) + (a.italic ? 2 : 0) < (b.bold ? 1 : 0) + (b.italic ? 2 : 0);
        return a.file < b.file;
    });
}

void fillLogFont(const FaceInfo& f, LOGFONTA& lf)
{
    std::memset(&lf, 0, sizeof lf);
    // A negative height means em height. CreateFontIndirectA takes its magnitude, so an enumerated
    // description passed back unchanged gives exactly the height that GetGlyphOutlineA accepts:
    // 2048 units become -2048 and then 2048 again.
    lf.lfHeight = -static_cast<LONG>(f.unitsPerEm);
    lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = f.italic ? 1 : 0;
    lf.lfCharSet = ANSI_CHARSET;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", f.family.c_str());
}

void fillMetric(const FaceInfo& f, NEWTEXTMETRICEXA& m)
{
    std::memset(&m, 0, sizeof m);
    m.ntmTm.tmHeight = static_cast<LONG>(f.unitsPerEm);
    m.ntmTm.tmWeight = f.bold ? FW_BOLD : FW_NORMAL;
    m.ntmTm.tmItalic = f.italic ? 1 : 0;
    m.ntmTm.ntmSizeEM = f.unitsPerEm;
    m.ntmTm.ntmCellHeight = f.unitsPerEm;
}

DWORD typeOf(const FaceInfo& f) { return f.trueType ? TRUETYPE_FONTTYPE : DEVICE_FONTTYPE; }

DcObj* dcOf(HDC hdc)
{
    auto* d = reinterpret_cast<DcObj*>(hdc);
    // The pointer is only compared with the recorded ones, not followed, so a stale handle can be
    // tested.
    return hdc && gdi().dcs.count(d) ? d : nullptr;
}

FontObj* fontOf(HGDIOBJ obj)
{
    auto* f = static_cast<FontObj*>(obj);
    return obj && gdi().fonts.count(f) ? f : nullptr;
}

// Without units the input has 6 fraction bits, which are dropped: 130 is 2 and 2/64 and gives 2.
// The short holds -32768 to 32767, the range of a TrueType coordinate.
FIXED toFixed(long v26_6OrUnits, bool units)
{
    // Font units (NO_SCALE) are whole device units here.
    const long value = units ? v26_6OrUnits : v26_6OrUnits >> 6;
    FIXED f;
    f.value = static_cast<short>(value);
    f.fract = 0;
    return f;
}

int fixedToInt(const FIXED& f) { return f.value; }

// Only its address is used, as the token for "no font selected"; the value has no role.
int gInt = 0;

} // namespace

HWND winMainWindow()
{
    // The address of a static gives a handle that is not null and stays the same for the whole
    // run.
    static int window = 0;
    return reinterpret_cast<HWND>(&window);
}

void winReloadFonts()
{
    Gdi& g = gdi();
    // Only the list is dropped; the next enumeration or font creation scans again. Fonts already
    // created keep their own face and description.
    g.faces.clear();
    g.scanned = false;
}

HDC GetDC(HWND)
{
    auto* d = new DcObj;
    gdi().dcs.insert(d);
    return reinterpret_cast<HDC>(d);
}

int ReleaseDC(HWND, HDC hdc)
{
    DcObj* d = dcOf(hdc);
    if (d == nullptr)
        return 0;
    gdi().dcs.erase(d);
    delete d;
    return 1;
}

int EnumFontFamiliesA(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam)
{
    if (proc == nullptr)
        return 0;
    scan();
    // Returned when no face matches and the callback is not called.
    int last = 1;
    std::string previous;
    for (const FaceInfo& f : gdi().faces) {
        if (family == nullptr) {
            if (::strcasecmp(previous.c_str(), f.family.c_str()) == 0)
                continue;   // one call per family
            previous = f.family;
        } else if (::strcasecmp(family, f.family.c_str()) != 0) {
            continue;
        }
        LOGFONTA lf;
        NEWTEXTMETRICEXA m;
        fillLogFont(f, lf);
        fillMetric(f, m);
        // Both structures live only for this call, so the callback must copy what it keeps. It
        // runs while the list is being walked and must not call winReloadFonts. Returning 0 ends
        // the enumeration.
        last = proc(&lf, reinterpret_cast<const TEXTMETRICA*>(&m), typeOf(f), lParam);
        if (last == 0)
            break;
    }
    return last;
}

int EnumFontFamiliesExA(HDC hdc, const LOGFONTA* logFont, FONTENUMPROCA proc, LPARAM lParam, DWORD)
{
    if (logFont == nullptr)
        return 0;
    // One byte longer than the field and zero-filled, so a name that uses the whole field without
    // a zero is still terminated.
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, logFont->lfFaceName, LF_FACESIZE);
    return EnumFontFamiliesA(hdc, name[0] ? name : nullptr, proc, lParam);
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont)
{
    if (logFont == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    scan();
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, logFont->lfFaceName, LF_FACESIZE);
    const bool wantBold = logFont->lfWeight >= 600, wantItalic = logFont->lfItalic != 0;
    const FaceInfo* best = nullptr;
    int bestScore = 1 << 30;
    for (const FaceInfo& f : gdi().faces) {
        if (::strcasecmp(name, f.family.c_str()) != 0)
            continue;
        // A wrong weight costs more than a wrong slant. When bold italic is wanted, an upright
        // bold face scores 1 and a regular italic one 2, so the bold face wins. On equal scores
        // the first in list order stays.
        const int score = (f.bold != wantBold ? 2 : 0) + (f.italic != wantItalic ? 1 : 0);
        if (score < bestScore) {
            bestScore = score;
            best = &f;
        }
    }
    if (best == nullptr || gdi().lib == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto* font = new FontObj;
    font->info = *best;
    // Each font opens a face of its own, because loading a glyph overwrites the slot inside the
    // face.
    if (FT_New_Face(gdi().lib, best->file.c_str(), best->index, &font->face) != 0) {
        delete font;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Either sign gives its magnitude as the em height, and 0 takes the face's own units per em.
    font->height = logFont->lfHeight < 0 ? -logFont->lfHeight
                                         : (logFont->lfHeight > 0 ? logFont->lfHeight : LONG(best->unitsPerEm));
    gdi().fonts.insert(font);
    return font;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    DcObj* d = dcOf(hdc);
    FontObj* f = fontOf(object);
    if (d == nullptr || (f == nullptr && object != &gInt))
        return nullptr;
    FontObj* previous = d->font;
    // Null when the token was passed, which deselects the current font.
    d->font = f;
    // A device context starts with no font; hand back a stand-in "system font" token
    // that can be selected again to deselect.
    return previous ? static_cast<HGDIOBJ>(previous) : static_cast<HGDIOBJ>(&gInt);
}

BOOL DeleteObject(HGDIOBJ object)
{
    FontObj* f = fontOf(object);
    if (f == nullptr)
        return object == &gInt ? TRUE : FALSE;
    // Contexts that still have the font selected are reset before it is freed, or their next query
    // would follow a dangling pointer.
    for (DcObj* d : gdi().dcs)
        if (d->font == f)
            d->font = nullptr;
    FT_Done_Face(f->face);
    gdi().fonts.erase(f);
    delete f;
    return TRUE;
}

DWORD GetFontData(HDC hdc, DWORD table, DWORD offset, LPVOID buffer, DWORD size)
{
    DcObj* d = dcOf(hdc);
    if (d == nullptr || d->font == nullptr)
        return GDI_ERROR;
    // The tag arrives as its characters in memory order; FreeType wants them big-endian.
    const FT_ULong tag = table == 0 ? 0
                                    : ((table & 0xFF) << 24) | ((table & 0xFF00) << 8) | ((table >> 8) & 0xFF00) |
                                          (table >> 24);
    // This first call reads just the length. A table of 0 keeps tag 0, which makes FreeType
    // address the whole font file.
    FT_ULong len = 0;
    if (FT_Load_Sfnt_Table(d->font->face, tag, 0, nullptr, &len) != 0)
        return GDI_ERROR;
    if (offset > len)
        return GDI_ERROR;
    if (buffer == nullptr || size == 0)
        return static_cast<DWORD>(len - offset);
    // Cut to what is left, because FreeType fails on a read past the end: with 100 bytes, offset
    // 90 and size 50, 10 are read.
    FT_ULong want = std::min<FT_ULong>(size, len - offset);
    if (FT_Load_Sfnt_Table(d->font->face, tag, offset, static_cast<FT_Byte*>(buffer), &want) != 0)
        return GDI_ERROR;
    return static_cast<DWORD>(want);
}

namespace {

// Builds the GGO_NATIVE buffer of an outline in font units.
std::string nativeOutline(const FT_Outline& o)
{
    std::string out;
    auto putPoint = [&](std::string& s, const FT_Vector& v) {
        POINTFX p;
        p.x = toFixed(v.x, true);
        p.y = toFixed(v.y, true);
        s.append(reinterpret_cast<const char*>(&p), sizeof p);
    };
    int start = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        // The index of the contour's last point. With ends 3 and 7 the second contour starts at
        // point 4 and has 4 points.
        const int end = o.contours[c];
        const int n = end - start + 1;
        // A single point encloses nothing, but start must still move past it or the next contour
        // would include it.
        if (n < 2) {
            start = end + 1;
            continue;
        }
        // Indexes count from the contour's start and wrap around, so n is point 0 again.
        auto on = [&](int i) { return (FT_CURVE_TAG(o.tags[start + ((i % n) + n) % n]) == FT_CURVE_TAG_ON); };
        auto pt = [&](int i) { return o.points[start + ((i % n) + n) % n]; };
        // Start at an on-curve point; with none, at the midpoint of the first two.
        int first = -1;
        for (int i = 0; i < n; ++i)
            if (on(i)) {
                first = i;
                break;
            }
        FT_Vector startPt;
        if (first >= 0) {
            startPt = pt(first);
        } else {
            startPt.x = (pt(0).x + pt(1).x) / 2;
            startPt.y = (pt(0).y + pt(1).y) / 2;
            first = 0;   // the control points begin at 0 and the curve ends at startPt
        }
        std::string polygon;
        // With every point off the curve the start is the midpoint of points 0 and 1, so
        // the controls run from point 1 round to point 0.
        const bool allOff = !on(first);
        // With 4 points and first at 1, i runs from 2 to 4 and visits points 2, 3 and 0; the start
        // point is already in the header. With all points off the curve, i runs from 1 to 4 and
        // visits 1, 2, 3 and 0.
        int i = allOff ? 1 : first + 1;
        const int stop = allOff ? n + 1 : first + n;
        while (i < stop) {
            std::string rec;
            WORD count = 0;
            WORD type;
            if (on(i)) {
                type = TT_PRIM_LINE;
                while (i < stop && on(i)) {
                    putPoint(rec, pt(i));
                    ++count;
                    ++i;
                }
            } else {
                type = TT_PRIM_QSPLINE;
                // Neighbouring control points go out as they are. The on-curve points halfway
                // between them are implied in this format, so the reader derives them.
                while (i < stop && !on(i)) {
                    putPoint(rec, pt(i));
                    ++count;
                    ++i;
                }
                // The end point: the next on-curve point, or the start when wrapping.
                if (i < stop) {
                    putPoint(rec, pt(i));
                    // The end point is used up here, so a following line record does not repeat
                    // it. Start A, controls B and C, then D and E on the curve give a spline of B,
                    // C, D and a line of E.
                    ++i;
                } else {
                    putPoint(rec, startPt);
                }
                ++count;
            }
            polygon.append(reinterpret_cast<const char*>(&type), sizeof type);
            polygon.append(reinterpret_cast<const char*>(&count), sizeof count);
            polygon += rec;
        }
        TTPOLYGONHEADER h;
        // Covers the header and its records, so a reader can step to the next contour. It is known
        // only once the records are built.
        h.cb = static_cast<DWORD>(sizeof h + polygon.size());
        h.dwType = TT_POLYGON_TYPE;
        h.pfxStart.x = toFixed(startPt.x, true);
        h.pfxStart.y = toFixed(startPt.y, true);
        out.append(reinterpret_cast<const char*>(&h), sizeof h);
        out += polygon;
        start = end + 1;
    }
    return out;
}

} // namespace

DWORD GetGlyphOutlineA(HDC hdc, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD bufferSize, LPVOID buffer,
                       const MAT2* mat)
{
    DcObj* d = dcOf(hdc);
    if (d == nullptr || d->font == nullptr || gm == nullptr)
        return GDI_ERROR;
    // Only no matrix or the identity is accepted, since nothing below transforms points. The
    // fractions are tested too, because 1.5 also has a whole part of 1.
    if (mat != nullptr && !(fixedToInt(mat->eM11) == 1 && fixedToInt(mat->eM22) == 1 && mat->eM11.fract == 0 &&
                            mat->eM22.fract == 0 && fixedToInt(mat->eM12) == 0 && mat->eM12.fract == 0 &&
                            fixedToInt(mat->eM21) == 0 && mat->eM21.fract == 0))
        return GDI_ERROR;
    FontObj* f = d->font;
    if (f->height != static_cast<LONG>(f->info.unitsPerEm))
        return GDI_ERROR;   // only outlines at the em height (one device unit = one font unit)
    const UINT base = format & ~GGO_GLYPH_INDEX;
    if (base != GGO_NATIVE && base != GGO_METRICS)
        return GDI_ERROR;
    // With the flag, ch already is a glyph index. Otherwise an unmapped character gives glyph 0,
    // the font's missing-glyph shape, and not an error.
    const FT_UInt glyph = (format & GGO_GLYPH_INDEX) ? ch : FT_Get_Char_Index(f->face, ch);
    // Without scaling the coordinates stay in font units, which nativeOutline writes as whole
    // numbers.
    if (FT_Load_Glyph(f->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return GDI_ERROR;
    FT_GlyphSlot slot = f->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return GDI_ERROR;
    FT_BBox box;
    // This box encloses the control points as well, so it can be larger than the visible curve.
    FT_Outline_Get_CBox(&slot->outline, &box);
    // A glyph without points, such as a space, reports a box of 1 by 1.
    gm->gmBlackBoxX = slot->outline.n_points ? static_cast<UINT>(box.xMax - box.xMin) : 1;
    gm->gmBlackBoxY = slot->outline.n_points ? static_cast<UINT>(box.yMax - box.yMin) : 1;
    gm->gmptGlyphOrigin.x = box.xMin;
    // The origin is the upper left corner of the box and y points up, hence yMax.
    gm->gmptGlyphOrigin.y = box.yMax;
    gm->gmCellIncX = static_cast<short>(slot->metrics.horiAdvance);
    gm->gmCellIncY = 0;
    // Stands before the outline type test, so metrics are also available for fonts with cubic
    // outlines.
    if (base == GGO_METRICS)
        return 0;
    if (!f->info.trueType)
        return GDI_ERROR;   // cubic outlines have no native quadratic form
    const std::string data = nativeOutline(slot->outline);
    if (buffer == nullptr || bufferSize == 0)
        return static_cast<DWORD>(data.size());
    // A short buffer gets no partial outline. Callers first ask for the size with a null buffer.
    if (bufferSize < data.size())
        return GDI_ERROR;
    std::memcpy(buffer, data.data(), data.size());
    return static_cast<DWORD>(data.size());
}
