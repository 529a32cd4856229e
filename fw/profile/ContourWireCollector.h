#pragma once
// Builds kernel geometry from a text outline: one closed wire body per contour, the
// wires of each glyph in one entity list. Take the result with takeResult(); what the
// collector still holds when it goes is deleted.
#include "profile/TextOutline.h"

#include <gkr/entity_list.h>

#include <vector>

class BODY;
class EDGE;

class ContourWireCollector : public OutlineVisitor {
public:
    ContourWireCollector() = default;
    ~ContourWireCollector() override;
    ContourWireCollector(const ContourWireCollector&) = delete;
    ContourWireCollector& operator=(const ContourWireCollector&) = delete;

    bool textEnd(const TextOutline& text) override;
    bool glyphEnd(const GlyphOutline& glyph) override;
    bool contourEnd(const OutlineContour& contour) override;
    bool segment(const OutlineSegment& segment) override;

    // One list of contour wire bodies per glyph that gave a wire; the caller owns them.
    std::vector<ENTITY_LIST> takeResult();

private:
    void dropPending();

    std::vector<EDGE*> mPending;
    std::vector<BODY*> mGlyphWires;
    std::vector<ENTITY_LIST> mResult;
};
