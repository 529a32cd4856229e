/*
 * Makes kernel edges segment by segment, joins them to a wire at the contour's end and groups the
 * wires at the glyph's end. What is held passes through three stores, pending edges, glyph wires
 * and results, and the destructor empties whichever still hold something. The calls have to come
 * in that nesting order, since each end call works on what the calls before it left.
 */
#include "profile/ContourWireCollector.h"

#include <gkr/api.h>

namespace {
// A free edge lives in a wire body of its own.
void deleteEdge(EDGE* e)
{
    if (e != nullptr)
        api_delent(e->body() != nullptr ? static_cast<ENTITY*>(e->body()) : static_cast<ENTITY*>(e));
}
} // namespace

ContourWireCollector::~ContourWireCollector()
{
    dropPending();
    for (BODY* b : mGlyphWires)
        api_delent(b);
    for (ENTITY_LIST& list : mResult)
        for (ENTITY* e = list.first(); e != nullptr; e = list.next())
            api_delent(e);
}

void ContourWireCollector::dropPending()
{
    for (EDGE* e : mPending)
        deleteEdge(e);
    mPending.clear();
}

bool ContourWireCollector::segment(const OutlineSegment& segment)
{
    const std::vector<std::vector<position>> lists = segment.pointLists();
    std::vector<EDGE*> made;
    bool ok = true;
    if (segment.kind() == OutlineSegment::kQuadraticSpline) {
        ok = !lists.empty();
        for (const auto& l : lists) {
            EDGE* e = nullptr;
            if (!ok || l.size() != 4 || !api_curve_bezier(l[0], l[1], l[2], l[3], e).ok() || e == nullptr) {
                ok = false;
                break;
            }
            made.push_back(e);
        }
    } else {
        ok = lists.size() == 1 && lists[0].size() >= 2;
        // Three points give two lines, 0 to 1 and 1 to 2.
        for (std::size_t i = 0; ok && i + 1 < lists[0].size(); ++i) {
            EDGE* e = nullptr;
            if (!api_curve_line(lists[0][i], lists[0][i + 1], e).ok() || e == nullptr) {
                ok = false;
                break;
            }
            made.push_back(e);
        }
    }
    if (!ok) {
        // The contour is abandoned: its edges so far go with this segment's.
        for (EDGE* e : made)
            deleteEdge(e);
        dropPending();
        return false;
    }
    mPending.insert(mPending.end(), made.begin(), made.end());
    return true;
}

bool ContourWireCollector::contourEnd(const OutlineContour&)
{
    if (!mPending.empty()) {
        BODY* wire = nullptr;
        if (api_make_ewire(static_cast<int>(mPending.size()), mPending.data(), wire).ok() && wire != nullptr)
            mGlyphWires.push_back(wire);
        dropPending();   // the wire holds copies of the edges
    }
    // The answer covers the glyph so far: a contour that gave no wire still answers true after an
    // earlier one that did.
    return !mGlyphWires.empty();
}

bool ContourWireCollector::glyphEnd(const GlyphOutline&)
{
    // Edges of a contour that was never ended would otherwise join the next glyph's first wire.
    dropPending();
    if (!mGlyphWires.empty()) {
        ENTITY_LIST list;
        for (BODY* b : mGlyphWires)
            list.add(b);
        mResult.push_back(list);
        // The list in mResult owns the bodies now; kept here too, they would be deleted twice.
        mGlyphWires.clear();
    }
    return true;
}

bool ContourWireCollector::textEnd(const TextOutline&) { return !mGlyphWires.empty(); }

std::vector<ENTITY_LIST> ContourWireCollector::takeResult()
{
    std::vector<ENTITY_LIST> out;
    // The swap leaves mResult empty, so the destructor does not delete what the caller now owns.
    out.swap(mResult);
    return out;
}
