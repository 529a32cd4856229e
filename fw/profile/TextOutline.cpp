/*
 * Turns a text in a given font into a tree of glyphs, contours and segments, and walks that tree
 * for a visitor. The constructor reads the characters one by one through GDI, each with its own
 * device context and font, and places them by a running pen offset. Glyph points stay in 16.16
 * fixed point relative to their glyph, and the pen is added only when positions are asked for.
 * Failures leave glyphs out or the tree empty; nothing here reports an error.
 */
#include "profile/TextOutline.h"

#include <win/WinFile.h>

#include <cmath>
#include <cstring>
#include <cwctype>

namespace {

// The fraction always counts upward from the whole part: -1.5 arrives as value -2 and fract 32768,
// giving -131072 + 32768 = -98304, which is -1.5 * 65536.
std::int32_t fixedOf(const FIXED& f) { return static_cast<std::int32_t>(f.value) * 65536 + f.fract; }

FixedPoint pointOf(const POINTFX& p) { return {fixedOf(p.x), fixedOf(p.y)}; }

// TrueType tables are big-endian, so the bytes are put together by hand and need no alignment.
unsigned be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }
std::uint32_t be32(const unsigned char* p) { return (std::uint32_t(be16(p)) << 16) | be16(p + 2); }

// The table tag as its four characters in memory order.
constexpr DWORD kCmapTag = 'c' | ('m' << 8) | ('a' << 16) | (DWORD('p') << 24);

int CALLBACK_emSize(const LOGFONTA*, const TEXTMETRICA* metric, DWORD, LPARAM)
{
    // The enumeration returns what its last callback returned, which is how the em size reaches
    // lfHeight. A negative height asks for character height rather than cell height, so one
    // logical unit equals one design unit and the outline comes unscaled.
    const auto* m = reinterpret_cast<const NEWTEXTMETRICEXA*>(metric);
    return -static_cast<int>(m->ntmTm.ntmSizeEM);
}

// Device context, font and selection, given back in reverse order.
class SelectedFont {
public:
    SelectedFont(HWND window, const LOGFONTA& font) : mWindow(window), mDc(GetDC(window))
    {
        if (mDc == nullptr)
            return;
        LOGFONTA atEm = font;
        atEm.lfHeight = EnumFontFamiliesExA(mDc, &font, &CALLBACK_emSize, 0, 0);
        mFont = CreateFontIndirectA(&atEm);
        if (mFont != nullptr)
            mPrevious = SelectObject(mDc, mFont);
    }
    ~SelectedFont()
    {
        // The old font goes back first, because GDI does not delete a font that is still selected
        // into a device context.
        if (mPrevious != nullptr)
            SelectObject(mDc, mPrevious);
        if (mDc != nullptr)
            ReleaseDC(mWindow, mDc);
        if (mFont != nullptr)
            DeleteObject(mFont);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;
    // Null unless the font was really selected, so one test by the caller covers a failed context,
    // font or selection.
    HDC dc() const { return mPrevious != nullptr ? mDc : nullptr; }

private:
    HWND mWindow;
    HDC mDc;
    HFONT mFont = nullptr;
    HGDIOBJ mPrevious = nullptr;
};

} // namespace

// ---- Segments

position OutlineSegment::toPosition(const FixedPoint& p) const
{
    // The pen offset is added as it is, in whole units; only the glyph's own coordinates are fixed
    // point. Since it is read here, it may be set after the glyph was parsed.
    return position(FwFixed::toDouble(p.x) + mGlyph->penX(), FwFixed::toDouble(p.y) + mGlyph->penY(), 0);
}

std::vector<std::vector<position>> OutlineSegment::pointLists() const
{
    std::vector<std::vector<position>> out;
    const int n = static_cast<int>(mPoints.size());
    if (n < minPointCount())
        return out;
    if (mKind == kLine) {
        std::vector<position> list;
        for (const FixedPoint& f : mPoints) {
            const position p = toPosition(f);
            // Drops a point that repeats the one before it, such as the start point parseNative
            // appends to a contour that had already returned there.
            if (!list.empty() && std::fabs(p.x() - list.back().x()) <= 1e-6 &&
                std::fabs(p.y() - list.back().y()) <= 1e-6 && std::fabs(p.z() - list.back().z()) <= 1e-6)
                continue;
            list.push_back(p);
        }
        out.push_back(std::move(list));
        return out;
    }
    // Quadratic B-spline with implied on-curve points between controls: one cubic per
    // control, raised from the quadratic (c1 = start + 2/3 (control - start) ...).
    FixedPoint start = mPoints[0];
    for (int i = 1; i <= n - 2; ++i) {
        const FixedPoint control = mPoints[i];
        FixedPoint end = mPoints[n - 1];
        // Between two controls the curve passes through their midpoint; only the last control ends
        // at the stored end point. The sum is taken in 64 bits because two 32-bit coordinates can
        // overflow.
        if (i < n - 2)
            end = {static_cast<std::int32_t>((std::int64_t(mPoints[i].x) + mPoints[i + 1].x) / 2),
                   static_cast<std::int32_t>((std::int64_t(mPoints[i].y) + mPoints[i + 1].y) / 2)};
        auto third = [](std::int32_t c, std::int32_t e) {
            return FwFixed::fromDouble(2.0 / 3.0 * FwFixed::toDouble(c) + 1.0 / 3.0 * FwFixed::toDouble(e));
        };
        // For start 0, control 3 and end 6 the cubic gets 0, 2, 4, 6.
        const FixedPoint c1{third(control.x, start.x), third(control.y, start.y)};
        const FixedPoint c2{third(control.x, end.x), third(control.y, end.y)};
        out.push_back({toPosition(start), toPosition(c1), toPosition(c2), toPosition(end)});
        start = end;
    }
    return out;
}

// ---- Walking the tree

bool OutlineContour::accept(OutlineVisitor& visitor) const
{
    // A false from the visitor skips the contour's remaining segments and its contourEnd.
    for (const auto& s : mSegments)
        if (!visitor.segment(*s))
            return false;
    return visitor.contourEnd(*this);
}

bool GlyphOutline::accept(OutlineVisitor& visitor) const
{
    // The contour's answer is not used: after a contour breaks off, the next one is still walked
    // and glyphEnd is still called.
    for (const auto& c : mContours)
        c->accept(visitor);
    return visitor.glyphEnd(*this);
}

bool TextOutline::accept(OutlineVisitor& visitor) const
{
    // A false from glyphEnd stops the remaining glyphs, but textEnd is called in any case, also
    // for a text without glyphs.
    for (const auto& g : mGlyphs)
        if (!g->accept(visitor))
            break;
    return visitor.textEnd(*this);
}

// ---- Reading

bool GlyphOutline::parseNative(const unsigned char* data, std::size_t size)
{
    // The buffer holds one header per contour, each followed by its curve records; cb counts both.
    // Sizes are compared with what remains, so a damaged length cannot carry the reading past the
    // end. On false, contours finished earlier stay in the glyph and the one in progress is
    // dropped.
    std::size_t at = 0;
    while (at < size) {
        TTPOLYGONHEADER header;
        if (size - at < sizeof header)
            return false;
        std::memcpy(&header, data + at, sizeof header);
        if (header.cb < sizeof header || header.cb > size - at)
            return false;
        const std::size_t end = at + header.cb;
        auto contour = std::make_unique<OutlineContour>();
        const FixedPoint start = pointOf(header.pfxStart);
        FixedPoint current = start;
        std::size_t r = at + sizeof header;
        while (r < end) {
            if (end - r < 4)
                return false;
            WORD type, count;
            std::memcpy(&type, data + r, 2);
            std::memcpy(&count, data + r + 2, 2);
            // Two 16-bit words, then 8 bytes for each point.
            const std::size_t bytes = 4 + 8 * std::size_t(count);
            if (count == 0 || bytes > end - r)
                return false;
            auto segment = std::make_unique<OutlineSegment>(
                type == TT_PRIM_LINE ? OutlineSegment::kLine : OutlineSegment::kQuadraticSpline, *this);
            // A record lists only its new points, so the point where the previous one ended is put
            // in front.
            segment->points().push_back(current);
            for (WORD k = 0; k < count; ++k) {
                POINTFX p;
                std::memcpy(&p, data + r + 4 + 8 * k, sizeof p);
                segment->points().push_back(pointOf(p));
            }
            current = segment->points().back();
            r += bytes;
            const bool last = r >= end;
            // Closes the contour: a final line is extended to the start, while a final curve that
            // ends elsewhere gets a separate line, since another point would change its shape.
            if (last && segment->kind() == OutlineSegment::kLine) {
                segment->points().push_back(start);
                contour->segments().push_back(std::move(segment));
            } else if (last && !(current == start)) {
                contour->segments().push_back(std::move(segment));
                auto closing = std::make_unique<OutlineSegment>(OutlineSegment::kLine, *this);
                closing->points() = {current, start};
                contour->segments().push_back(std::move(closing));
            } else {
                contour->segments().push_back(std::move(segment));
            }
        }
        mContours.push_back(std::move(contour));
        at = end;
    }
    return true;
}

unsigned TextOutline::glyphIndex(const unsigned char* cmap, std::size_t size, unsigned ch)
{
    // Zero stands for no glyph throughout, and the caller then falls back to the character code.
    if (cmap == nullptr || size < 4 || ch > 0xFFFF)
        return 0;
    const unsigned numTables = be16(cmap + 2);
    std::uint32_t offset = 0;
    bool found = false;
    for (unsigned i = 0; i < numTables; ++i) {
        const std::size_t rec = 4 + 8 * std::size_t(i);
        if (rec + 8 > size)
            return 0;
        const unsigned platform = be16(cmap + rec), encoding = be16(cmap + rec + 2);
        // The loop does not stop at a match, so the last fitting Windows subtable is the one used.
        if (platform == 3 && (encoding == 1 || encoding == 0)) {
            offset = be32(cmap + rec + 4);
            found = true;
        }
    }
    if (!found || offset > size || size - offset < 14)
        return 0;
    const unsigned char* sub = cmap + offset;
    if (be16(sub) != 4)
        return 0;
    const std::size_t length = std::min<std::size_t>(be16(sub + 2), size - offset);
    const unsigned segCount = be16(sub + 6) / 2;
    // Four parallel arrays with one 16-bit entry per segment, and two padding bytes after the
    // first. With 3 segments they start at 14, 22, 28 and 34, and the subtable must hold at least
    // 40 bytes.
    const std::size_t ends = 14, starts = 16 + 2 * std::size_t(segCount), deltas = starts + 2 * segCount,
                      ranges = deltas + 2 * segCount;
    if (ranges + 2 * std::size_t(segCount) > length)
        return 0;
    for (unsigned i = 0; i < segCount; ++i) {
        // Segments are sorted by end code, so the first one ending at or after ch is the only
        // candidate; if it starts later, ch lies in a gap.
        if (be16(sub + ends + 2 * i) < ch)
            continue;
        const unsigned startCode = be16(sub + starts + 2 * i);
        if (ch < startCode)
            return 0;
        const unsigned delta = be16(sub + deltas + 2 * i);
        const unsigned rangeOffset = be16(sub + ranges + 2 * i);
        // The delta works modulo 65536: character 65 with delta 65508 gives 65573, which wraps to
        // glyph 37.
        if (rangeOffset == 0)
            return (delta + ch) & 0xFFFF;
        // The range offset counts bytes from its own slot in the array, hence the slot's position
        // in the sum.
        const std::size_t at = ranges + 2 * std::size_t(i) + rangeOffset + 2 * std::size_t(ch - startCode);
        if (at + 2 > length)
            return 0;
        const unsigned glyph = be16(sub + at);
        // A stored 0 means a missing glyph and must not be shifted by the delta into a real one.
        return glyph == 0 ? 0 : (glyph + delta) & 0xFFFF;
    }
    return 0;
}

std::unique_ptr<GlyphOutline> TextOutline::readGlyph(HWND window, const LOGFONTA& font, unsigned ch,
                                                     std::int32_t& advanceX, std::int32_t& advanceY) const
{
    advanceX = advanceY = 0;
    SelectedFont selected(window, font);
    HDC dc = selected.dc();
    if (dc == nullptr)
        return nullptr;
    unsigned index = 0;
    const DWORD cmapSize = GetFontData(dc, kCmapTag, 0, nullptr, 0);
    if (cmapSize != GDI_ERROR && cmapSize > 0 && cmapSize <= (1u << 24)) {
        std::vector<unsigned char> cmap(cmapSize);
        if (GetFontData(dc, kCmapTag, 0, cmap.data(), cmapSize) == cmapSize)
            index = glyphIndex(cmap.data(), cmap.size(), ch);
    }
    MAT2 identity{};
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    // A glyph index bypasses the ANSI code page that the A function would otherwise apply to the
    // character.
    const UINT format = GGO_NATIVE | (index != 0 ? GGO_GLYPH_INDEX : 0);
    const UINT code = index != 0 ? index : ch;
    GLYPHMETRICS metrics{};
    // Without a buffer the call returns only the size and the metrics. A blank character has size
    // 0 and ends here with both advances still 0.
    const DWORD size = GetGlyphOutlineA(dc, code, format, &metrics, 0, nullptr, &identity);
    if (size == 0 || size == GDI_ERROR)
        return nullptr;
    advanceX = metrics.gmCellIncX;
    // An advance exactly as wide as the black box grows by one unit: 600 and 600 give 601, while
    // 650 over 600 stays.
    if (advanceX > 0 && advanceX == static_cast<std::int32_t>(metrics.gmBlackBoxX & 0xFFFF))
        ++advanceX;
    advanceY = metrics.gmCellIncY;
    if (advanceY > 0 && advanceY == static_cast<std::int32_t>(metrics.gmBlackBoxY & 0xFFFF))
        ++advanceY;
    std::vector<unsigned char> buffer(size);
    const DWORD got = GetGlyphOutlineA(dc, code, format, &metrics, size, buffer.data(), &identity);
    if (got == 0 || got == GDI_ERROR || got > size)
        return nullptr;
    auto glyph = std::make_unique<GlyphOutline>();
    glyph->parseNative(buffer.data(), got);
    return glyph;
}

TextOutline::TextOutline(const LOGFONTA& font, const std::string& text)
{
    HWND window = winMainWindow();
    if (window == nullptr || text.empty())
        return;
    // One more than the byte count, since the conversion also writes the terminating zero that
    // ends the loop below.
    std::vector<WCHAR> wide(text.size() + 1, 0);
    if (MultiByteToWideChar(GetACP(), 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size())) == 0)
        return;
    std::int32_t penX = 0, penY = 0;
    for (const WCHAR c : wide) {
        if (c == 0)
            break;
        std::int32_t dx = 0, dy = 0;
        if (std::iswspace(static_cast<wint_t>(c))) {
            // White space has no outline and would yield no advance, so the pen moves by the width
            // of an M; the glyph read for it is discarded.
            readGlyph(window, font, 'M', dx, dy);
        } else {
            std::unique_ptr<GlyphOutline> glyph = readGlyph(window, font, static_cast<unsigned>(c), dx, dy);
            // A character without a readable outline is skipped and the pen stays where it was.
            if (glyph == nullptr)
                continue;
            glyph->setPenOffset(penX, penY);
            mGlyphs.push_back(std::move(glyph));
        }
        penX += dx;
        penY += dy;
    }
}
