#pragma once
// Centre-line defaults of drawing views and the drafting standard's centre-line
// standard. Sizes are in sheet millimetres; scaled by the view's scale when the
// defaults scale with the view. The stand-in keeps one set for every view of the
// session (settable, e.g. by tests), and one standard.
#include <string>

class TsKdDwgView;
class TsDbDatabase;

class TsKdClDflts {
public:
    // Bits of the feature kinds that get automatic centre lines.
    enum AutoClTypes : int { kHoles = 1, kFillets = 2, kExtrusionsRevolutions = 4 };
    // Bits of the projections: 1 axis lines of faces seen from the side, 2 centre
    // marks of faces seen end-on.
    enum Projection : int { kSideOn = 1, kEndOn = 2 };

    int getAutoClFeatTypes() const { return mFeatTypes; }
    int getProjection() const { return mProjection; }
    // The full size of the cross of a centre mark.
    double getCentermark() const { return mCentermark; }
    // Between the cross and the lines reaching out.
    double getGap() const { return mGap; }
    // How far a line reaches beyond what it marks of length `len` (on the sheet).
    double getOvershoot(double) const { return mOvershoot; }
    double getOvershootFixed() const { return mOvershoot; }
    bool getScaleWithView() const { return mScaleWithView; }
    // The standard's centre-line settings; nullptr when the drawing has no standard.
    const class KlvxCenterLineStd* getCenterLineStd() const;

    void setAutoClFeatTypes(int t) { mFeatTypes = t; }
    void setProjection(int p) { mProjection = p; }
    void setSizes(double centermark, double gap, double overshoot)
    {
        mCentermark = centermark, mGap = gap, mOvershoot = overshoot;
    }
    void setScaleWithView(bool on) { mScaleWithView = on; }

    // The defaults of the view (the session's).
    static TsKdClDflts& forView(const TsKdDwgView* view);
    // Back to the stand-in's own defaults.
    static void reset();

private:
    int mFeatTypes = kHoles | kFillets | kExtrusionsRevolutions;
    int mProjection = kSideOn | kEndOn;
    double mCentermark = 2.5, mGap = 1.5, mOvershoot = 3.0;
    bool mScaleWithView = false;
};

// Whether centre marks follow the radius of their circle (parametric) or keep the
// radius they were made with.
class KlvxCenterLineStd {
public:
    bool Parametric = true;
};

// The thread-line standard: whether side views draw the run-out of a thread
// (vanishing threads) and the thickness rule of end views under standards other
// than "ANSI".
class KlvxThreadLineStd {
public:
    bool DisplayVanish = false;
    double Thickness = 0.0;
};

class TsKdStandard {
public:
    // The drawing's drafting standard ("ANSI" unless set); false when none is set.
    static bool getStandard(const TsDbDatabase* database, std::string& name);
    static void setStandard(const std::string& name);
    // The drawing's thread-line standard; false when the drawing has none.
    static bool getThreadStandard(const TsDbDatabase* database, KlvxThreadLineStd& out);
    // Sets it (a thickness that is no finite number of 0 or more is refused: false).
    static bool setThreadStandard(const KlvxThreadLineStd& standard);
    // Back to "ANSI" and the default thread-line standard.
    static void resetStandards();
    // The drawing's centre-line standard; false when it cannot be fetched.
    static bool getCenterLineStandard(const TsDbDatabase* database, KlvxCenterLineStd& out);
    static void setCenterLineStandard(const KlvxCenterLineStd& standard);
};

// The drawing manager's centre-line reactor: a centre-line pass blocks its
// notifications (recorded only).
class TsKdCtrlineReactor {
public:
    static void setBlockNotifications(int on);
    static int blockNotifications();
};
