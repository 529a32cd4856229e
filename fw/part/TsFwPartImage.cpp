/*
 * Drives a small graphics view inside a child window and lets the mouse pan, zoom or orbit it.
 * Work starts with init, which builds device, view and model from the graphics manager; until then
 * the methods that need a view return without effect. Changes to the view or its contents end in
 * repaint, which leads to OnPaint, where the view draws itself. clearAll takes everything down
 * again and also runs from the destructor.
 */
#include "part/TsFwPartImage.h"

#include "app/TsFwAppl.h"

#include <tsgs/TsGs.h>
#include <tsgs/TsGsDevice.h>
#include <tsgs/TsGsView.h>

#include <numbers>

namespace {
// The last mouse position, shared by every preview window: set by a press and by every
// move that changed a view.
CPoint gLastPoint;

// Serves both as an eye position over the origin and, as a vector, as the offset from a target to
// its eye.
const TsGePoint3d kAbove(0, 0, 1);
const TsGeVector3d kUp(0, 1, 0);
} // namespace

BEGIN_MESSAGE_MAP(TsFwPartImage, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

TsFwPartImage::~TsFwPartImage() { clearAll(); }

void TsFwPartImage::init()
{
    if (mManager)
        return;
    mManager = tsgsGetGsManager();
    mFactory = mManager->viewFactory();
    mDevice = mManager->createDevice(GetSafeHwnd());
    RECT client;
    GetClientRect(&client);
    // A window not yet made has no client area: the device stays empty until it has one.
    mDevice->onSize(client.right - client.left, client.bottom - client.top);
    mView = mFactory->createView();
    mModel = mManager->createModel();
    mDevice->add(mView);
    mView->setView(kAbove, TsGePoint3d::kOrigin, kUp, 3.0, 3.0, TsGsView::kParallel);
    // Faces shaded, edges drawn over them.
    mView->setMode(TsGsView::kShadedWithEdges);
    // A mode chosen before init is lost here, so owners set it afterwards.
    mMode = kNone;
}

void TsFwPartImage::setView(double size)
{
    if (!mView)
        return;
    mView->setView(kAbove, TsGePoint3d::kOrigin, kUp, size, size, TsGsView::kParallel);
    repaint();
}

void TsFwPartImage::setPart(double size, const TsDbObjectId& part)
{
    if (!mView)
        return;
    // Keeps the point looked at: a target of (5, 2, 0) puts the eye at (5, 2, 1).
    const TsGePoint3d target = mView->target();
    mView->setView(target + kAbove.asVector(), target, kUp, size, size, TsGsView::kParallel);
    mView->add(part, mModel);
    repaint();
}

void TsFwPartImage::addObject(const TsDbObjectId& object)
{
    if (!mView)
        return;
    mView->add(object, mModel);
    repaint();
}

bool TsFwPartImage::removeObject(const TsDbObjectId& object)
{
    if (!mView || !mView->erase(object))
        return false;
    repaint();
    return true;
}

void TsFwPartImage::erasePreview()
{
    // The view lets go of its objects before the model they were added with is destroyed.
    if (mView)
        mView->eraseAll();
    if (mManager && mModel) {
        mManager->destroyModel(mModel);
        mModel = nullptr;
    }
}

Tsrn::ErrorStatus TsFwPartImage::createModel()
{
    if (!mManager)
        return Tsrn::eNotSupported;
    mModel = mManager->createModel();
    return mModel ? Tsrn::eOk : Tsrn::eNotSupported;
}

// The view is empty afterwards, so the owner has to add its objects again.
Tsrn::ErrorStatus TsFwPartImage::refreshPreview()
{
    erasePreview();
    return createModel();
}

void TsFwPartImage::clearAll()
{
    // The view leaves the device before the factory deletes it; the manager pointer goes last
    // because it destroys model and device. With it null, init can build everything anew.
    if (mView) {
        mView->eraseAll();
        if (mDevice)
            mDevice->erase(mView);
    }
    if (mFactory) {
        mFactory->deleteView(mView);
        mView = nullptr;
        mFactory = nullptr;
    }
    if (mManager) {
        if (mModel) {
            mManager->destroyModel(mModel);
            mModel = nullptr;
        }
        if (mDevice) {
            mManager->destroyDevice(mDevice);
            mDevice = nullptr;
        }
        mManager = nullptr;
    }
}

void TsFwPartImage::repaint()
{
    Invalidate();
    // Sends the paint message at once instead of leaving it queued, so the picture keeps up with a
    // drag.
    UpdateWindow();
}

void TsFwPartImage::OnPaint()
{
    // Constructed even without a view, since it validates the window; otherwise Windows would go
    // on sending paint messages.
    CPaintDC dc(this);
    if (mView) {
        mView->invalidate();
        mView->update();
    }
}

void TsFwPartImage::OnLButtonDown(UINT flags, CPoint point)
{
    gLastPoint = point;
    CWnd::OnLButtonDown(flags, point);
}

void TsFwPartImage::OnMouseMove(UINT flags, CPoint point)
{
    if (mView && (flags & MK_LBUTTON) && mMode != kNone) {
        const double dx = gLastPoint.x - point.x;
        const double dy = point.y - gLastPoint.y;
        // A move must change both coordinates to move the view.
        if (dx != 0 && dy != 0) {
            // Panning turns the pixel offset into a world vector, zooming uses only the sign of
            // dy, and orbiting takes one degree per pixel, so 90 pixels make a quarter turn.
            if (mMode == kPan)
                mView->dolly(mView->worldToDeviceMatrix().inverse() * TsGeVector3d(dx, dy, 0));
            else if (mMode == kZoom)
                mView->zoom(dy < 0 ? 1.1 : 0.9);
            else if (mMode == kOrbit)
                mView->orbit(dx * std::numbers::pi / 180, dy * std::numbers::pi / 180);
            // Skipped moves leave the point alone and so add up: from (100, 100), a move to (105,
            // 100) does nothing, then (106, 102) gives dx -6 and dy 2.
            gLastPoint = point;
            repaint();
        }
    }
    CWnd::OnMouseMove(flags, point);
}

BOOL TsFwPartImage::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!mView)
        return 0;
    // The wheel zooms in every mode, by a fixed step however large delta is.
    mView->zoom(delta <= 0 ? 0.9 : 1.1);
    return 1;
}

BOOL TsFwPartImage::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // A child window passes this message to its parent first; its cursor is left to the default
    // handling.
    if (wnd != this)
        return CWnd::OnSetCursor(wnd, hitTest, message);
    HCURSOR cursor;
    if (mMode == kPan)
        cursor = LoadCursorA(TsFwAppl::resourceHandle(), MAKEINTRESOURCEA(kPanCursor));
    else if (mMode == kZoom)
        cursor = LoadCursorA(TsFwAppl::resourceHandle(), MAKEINTRESOURCEA(kZoomCursor));
    else if (mMode == kOrbit)
        cursor = LoadCursorA(TsFwAppl::resourceHandle(), MAKEINTRESOURCEA(kOrbitCursor));
    else
        cursor = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(cursor);
    return 1;
}
