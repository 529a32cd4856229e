#pragma once
// A temporary polyline of the engine on the screen: never an entity of a drawing, so
// nothing of it is saved, written out or undone. draw() shows it with its points and
// colour (again after a change), erase() and the destructor take it away; both
// reach the host's display log ("pline N colour C", "pline erase") and its picture.
// A polyline with no points is not drawn. Not copyable: each one is one thing shown.
#include <tsge/TsGePoint3d.h>

#include <vector>

class TsImPline {
public:
    TsImPline() = default;
    TsImPline(const TsImPline&) = delete;
    TsImPline& operator=(const TsImPline&) = delete;
    ~TsImPline();

    void setPoints(const std::vector<TsGePoint3d>& points) { mPoints = points; }
    const std::vector<TsGePoint3d>& points() const { return mPoints; }
    void setColor(short color) { mColor = color; }
    short color() const { return mColor; }
    // Nonzero joins the last point back to the first.
    void setCloseEnds(int close) { mClosed = close != 0; }
    int closeEnds() const { return mClosed ? 1 : 0; }

    void draw();
    void erase();
    bool isDrawn() const { return mKey != 0; }

private:
    std::vector<TsGePoint3d> mPoints;
    short mColor = 7;
    bool mClosed = false;
    int mKey = 0; // the display's key while drawn
};
