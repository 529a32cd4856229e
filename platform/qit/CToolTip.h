#pragma once
// A tooltip of the command-input toolkit beside a point of the drawing. The
// host shows no windows: the text and anchor are recorded, and the last text
// shown stays readable for tests after the tooltip is gone.
#include <string>

class CToolTip {
public:
    // moveType 1 follows the anchor point; the host has no parent windows.
    CToolTip(const double anchor[3], int moveType, void* parent, bool delayed);
    ~CToolTip();
    void show(const char* text);
    const std::string& text() const { return mText; }
    const double* anchor() const { return mAnchor; }

    static const std::string& lastShown();
    // Tooltips alive now.
    static int openCount();

private:
    double mAnchor[3];
    std::string mText;
};

// The toolkit's cursor shape while a choice is pending; recorded only.
class CI_Cursor {
public:
    explicit CI_Cursor(int type);
    ~CI_Cursor();
    int type() const { return mType; }
    // The type of the innermost live cursor, 0 without one.
    static int current();

private:
    int mType;
    int mPrevious;
};
