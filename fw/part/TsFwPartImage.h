#pragma once
// A child window showing a part (or other drawing objects) in a small view of its own,
// drawn by the graphics system; the mouse pans, zooms or orbits the view as the owner
// chose. Owners embed it to preview a part.
#include <mfc/MfcWnd.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

class TsGsDevice;
class TsGsManager;
class TsGsModel;
class TsGsView;
class TsGsViewFactory;

class TsFwPartImage : public CWnd {
public:
    enum InteractionMode { kNone = 0, kPan = 1, kZoom = 2, kOrbit = 3 };

    TsFwPartImage() = default;
    ~TsFwPartImage() override;

    // Sets up the graphics once the window exists; nothing when it is already set up.
    void init();
    TsGsDevice* device() const { return mDevice; }
    // Looks at the origin from above, a field of size x size.
    void setView(double size);
    // Looks at the current target from above, a field of size x size, and shows the part.
    void setPart(double size, const TsDbObjectId& part);
    void addObject(const TsDbObjectId& object);
    // Whether the object was shown.
    bool removeObject(const TsDbObjectId& object);
    void erasePreview();
    // eNotSupported (337) without a graphics manager or when no model is made.
    Tsrn::ErrorStatus createModel();
    Tsrn::ErrorStatus refreshPreview();
    void clearAll();
    int doMouseWheel(UINT flags, short delta, CPoint point) { return OnMouseWheel(flags, delta, point); }

    int interactionMode() const { return mMode; }
    void setInteractionMode(int mode) { mMode = mode; }
    TsGsView* view() const { return mView; }

    // The cursor resources of the interaction modes.
    static constexpr unsigned kOrbitCursor = 4526;
    static constexpr unsigned kPanCursor = 4527;
    static constexpr unsigned kZoomCursor = 4528;

protected:
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    void repaint();

    TsGsManager* mManager = nullptr;
    TsGsViewFactory* mFactory = nullptr;
    TsGsDevice* mDevice = nullptr;
    TsGsView* mView = nullptr;
    TsGsModel* mModel = nullptr;
    int mMode = kNone;
};
