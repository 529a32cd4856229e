#pragma once
// A temporary arrow of the engine on the screen, standing at a point along a normal:
// a shaft of scale x VIEWSIZE with a head at its tip. Never an entity of a drawing.
// drawGroup shows several at once as one line of the display log ("arrows N colour
// C", the first arrow's colour); erase() and the destructor take one away.
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsImLinearArrow {
public:
    TsImLinearArrow() = default;
    TsImLinearArrow(const TsImLinearArrow&) = delete;
    TsImLinearArrow& operator=(const TsImLinearArrow&) = delete;
    ~TsImLinearArrow();

    void setPosition(const TsGePoint3d& at) { mPosition = at; }
    const TsGePoint3d& position() const { return mPosition; }
    // A normal of no length draws nothing.
    void setNormal(const TsGeVector3d& normal) { mNormal = normal; }
    const TsGeVector3d& normal() const { return mNormal; }
    void setScale(double scale) { mScale = scale; }
    double scale() const { return mScale; }
    void setColor(short color) { mColor = color; }
    short color() const { return mColor; }

    void draw() { drawGroup(this, 1); }
    void erase();
    bool isDrawn() const { return mShaft != 0; }
    // Draws count arrows from first on.
    static void drawGroup(TsImLinearArrow* first, int count);

private:
    bool show();

    TsGePoint3d mPosition;
    TsGeVector3d mNormal{0, 0, 1};
    double mScale = 1.0;
    short mColor = 7;
    int mShaft = 0, mHead = 0; // the display's keys while drawn
};
