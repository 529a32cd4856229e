#pragma once
// Hooks on the host's window messages while a command runs: mouse moves and button
// presses (each as a screen point and as a world point on the UCS plane), key presses,
// characters, commands and cursor requests. The first live hook registers a message
// watch and a message filter with the host, the last one removes them, so a command
// that owns a hook sees messages exactly while the hook lives.
//
// The host here is headless: it has no pointer of its own. A script moves the cursor
// with window-message directives, and a command hands a scripted pick to its hooks as
// the cursor move that comes before a click (`moveCursorTo`). The screen is the host's
// plan view of the UCS (VIEWCTR, VIEWSIZE, SCREENSIZE); a view that looks another way
// cannot be mapped and is refused with a message.
#include <mfc/MfcApp.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <win/WinUser.h>

#include <cstddef>
#include <list>
#include <string>

class MouseHook {
public:
    MouseHook();
    MouseHook(const MouseHook& other);
    MouseHook& operator=(const MouseHook&) = delete;
    virtual ~MouseHook();

    virtual void onMouseMove(const TsGePoint3d&) {}
    virtual void onMouseMove(const CPoint&) {}
    // Non-zero claims the cursor (the host then shows a cross-hair).
    virtual int onSetCursor(const char*) const { return 0; }
    virtual int onSetCursor(int) const { return 0; }
    virtual void onLButtonDown(const TsGePoint3d&) {}
    virtual void onLButtonDown(const CPoint&) {}
    virtual void onLButtonUp(const TsGePoint3d&) {}
    virtual void onLButtonUp(const CPoint&) {}
    virtual void onLButtonDblClick(const TsGePoint3d&) {}
    virtual void onLButtonDblClick(const CPoint&) {}
    virtual void onRButtonDown(const TsGePoint3d&) {}
    virtual void onRButtonDown(const CPoint&) {}
    virtual void onRButtonUp(const TsGePoint3d&) {}
    virtual void onRButtonUp(const CPoint&) {}
    virtual void onRButtonDblClick(const TsGePoint3d&) {}
    virtual void onRButtonDblClick(const CPoint&) {}
    virtual void onCommand(unsigned int) {}
    virtual void onChar(char) {}
    virtual void onKeyDown(int) {}

    static void addTarget(void* hook);
    static void removeTarget(void* hook);
    // Unit direction from the viewer into the scene, in world coordinates.
    static TsGeVector3d getViewDirection();
    // PICKBOX pixels in drawing units of the current view; 0 when the view gives none.
    static double getPickRadius();

    // Hands the live hooks a cursor move to the screen point over a world point, as
    // the host's window messages do. False (and a message) when the view cannot
    // show the point; nothing is sent then.
    static bool moveCursorTo(const TsGePoint3d& world);
    // Screen point (pixels, y down) and point on the UCS plane, in the host's view.
    static bool worldToScreen(const TsGePoint3d& world, CPoint& screen);
    static bool screenToWorld(const CPoint& screen, TsGePoint3d& world);

    // 1 once a cursor handler of this hook claimed the cursor.
    int cursorClaimed() const { return mCursor; }
    static std::size_t liveHooks() { return mlstHooks.size(); }
    // Whether the host holds the watch and the filter (asked of the host).
    static bool callbacksInstalled();

protected:
    // True asks the host not to process the message itself.
    virtual bool suppressTSRNProcessing(const MSG*) const { return false; }
    void restartTSRNCursor() {}
    void shutDownTSRNCursor() {}

private:
    static void msgCB(const MSG* msg);
    static bool inputFieldWatchMessage(MSG* msg);
    void messageCB(const MSG* msg);
    bool CursorToWorld(const CPoint& screen, TsGePoint3d& world) const;
    void setCursor(const std::string& name);
    void setCursor(int) {}

    static std::list<void*> mlstHooks;
    int mCursor = 0;
};
