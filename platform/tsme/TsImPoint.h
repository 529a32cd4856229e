#pragma once
// A temporary point symbol of the engine on the screen (a grip): a square standing in
// the plane through the base point across the normal, with a half side of scale x
// VIEWSIZE / 20. Never an entity of a drawing. draw() shows it (again in place after a
// change), erase() and the destructor take it away; both reach the host's display log
// ("point x,y,z colour C", "point erase"). A base point that is not finite or a normal
// of no length draws nothing. Not copyable: each one is one thing shown.
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsImPoint {
public:
    TsImPoint() = default;
    TsImPoint(const TsImPoint&) = delete;
    TsImPoint& operator=(const TsImPoint&) = delete;
    ~TsImPoint();

    void setBasePoint(const TsGePoint3d& at) { mBase = at; }
    const TsGePoint3d& basePoint() const { return mBase; }
    void setNormal(const TsGeVector3d& normal) { mNormal = normal; }
    const TsGeVector3d& normal() const { return mNormal; }
    void setScale(double scale) { mScale = scale; }
    double scale() const { return mScale; }
    void setColor(short color) { mColor = color; }
    short color() const { return mColor; }

    // True when the symbol is on the screen afterwards.
    bool draw();
    void erase();
    bool isDrawn() const { return mKey != 0; }

private:
    TsGePoint3d mBase;
    TsGeVector3d mNormal{0, 0, 1};
    double mScale = 1.0;
    short mColor = 7;
    int mKey = 0; // the display's key while drawn
};
