#pragma once
// The outline of a text in a TrueType font, as the font system hands it out: glyphs
// laid along a baseline in font design units, each glyph a list of contours, each
// contour a list of segments (straight runs and quadratic splines) with their points in
// 16.16 fixed point. Everything is read when the outline is made; a visitor walks it.
#include <win/WinGdi.h>

#include <gkr/position.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GlyphOutline;
class OutlineContour;
class OutlineSegment;
class TextOutline;

class OutlineVisitor {
public:
    virtual ~OutlineVisitor() = default;
    virtual bool textEnd(const TextOutline& text) = 0;
    virtual bool glyphEnd(const GlyphOutline& glyph) = 0;
    virtual bool contourEnd(const OutlineContour& contour) = 0;
    virtual bool segment(const OutlineSegment& segment) = 0;
};

// A point in 16.16 fixed point (font design units).
struct FixedPoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const FixedPoint&) const = default;
};

namespace FwFixed {
inline double toDouble(std::int32_t v) { return v / 65536.0; }
inline std::int32_t fromDouble(double v) { return static_cast<std::int32_t>(v * 65536.0); }   // toward zero
} // namespace FwFixed

class OutlineSegment {
public:
    enum Kind { kLine = 0, kQuadraticSpline = 1 };

    OutlineSegment(Kind kind, const GlyphOutline& glyph) : mKind(kind), mGlyph(&glyph) {}
    Kind kind() const { return mKind; }
    // 2 for a line, 3 for a quadratic spline.
    int minPointCount() const { return mKind == kLine ? 2 : 3; }
    std::vector<FixedPoint>& points() { return mPoints; }
    const std::vector<FixedPoint>& points() const { return mPoints; }
    // In doubles, moved by the glyph's pen offset: a line gives one list (the polyline,
    // points closer than 1e-6 to the previous kept one dropped); a spline one 4-point
    // cubic Bezier list per span. Too few points give no list.
    std::vector<std::vector<position>> pointLists() const;

private:
    position toPosition(const FixedPoint& p) const;

    Kind mKind;
    const GlyphOutline* mGlyph;
    std::vector<FixedPoint> mPoints;
};

class OutlineContour {
public:
    std::vector<std::unique_ptr<OutlineSegment>>& segments() { return mSegments; }
    const std::vector<std::unique_ptr<OutlineSegment>>& segments() const { return mSegments; }
    // Each segment to the visitor, stopping at a false answer (then no contour end).
    bool accept(OutlineVisitor& visitor) const;

private:
    std::vector<std::unique_ptr<OutlineSegment>> mSegments;
};

class GlyphOutline {
public:
    std::vector<std::unique_ptr<OutlineContour>>& contours() { return mContours; }
    const std::vector<std::unique_ptr<OutlineContour>>& contours() const { return mContours; }
    void setPenOffset(std::int32_t x, std::int32_t y) { mPenX = x, mPenY = y; }
    std::int32_t penX() const { return mPenX; }
    std::int32_t penY() const { return mPenY; }
    bool accept(OutlineVisitor& visitor) const;

    // Parses a native outline buffer (polygons of line and quadratic records) into
    // contours; false when the buffer is damaged (the contours read so far stay).
    bool parseNative(const unsigned char* data, std::size_t size);

private:
    std::vector<std::unique_ptr<OutlineContour>> mContours;
    std::int32_t mPenX = 0, mPenY = 0;
};

class TextOutline {
public:
    // Reads every glyph of the text (narrow text in the system code page) at the
    // font's em height. Glyphs that cannot be read are left out.
    TextOutline(const LOGFONTA& font, const std::string& text);
    const std::vector<std::unique_ptr<GlyphOutline>>& glyphs() const { return mGlyphs; }
    bool accept(OutlineVisitor& visitor) const;

    // The glyph index of a character by the font's 'cmap' table (format 4 of the
    // Windows platform); 0 when the table has none or is damaged.
    static unsigned glyphIndex(const unsigned char* cmap, std::size_t size, unsigned ch);

private:
    // The glyph's outline (null when it has none) and its pen advance.
    std::unique_ptr<GlyphOutline> readGlyph(HWND window, const LOGFONTA& font, unsigned ch, std::int32_t& advanceX,
                                            std::int32_t& advanceY) const;

    std::vector<std::unique_ptr<GlyphOutline>> mGlyphs;
};
