#pragma once
// A view: a camera (position, target, up), a field of view in world units and a
// projection. Device coordinates have their origin at the device's lower left corner,
// x to the right and y upward, in pixels; z is the distance in front of the target
// towards the camera.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <utility>
#include <vector>

class TsGsDevice;
class TsGsModel;

class TsGsView {
public:
    enum Projection { kParallel = 0, kPerspective = 1 };
    // What is drawn of a body: its faces shaded with its edges over them, or its edges alone.
    enum Mode { kShadedWithEdges = 0, kWireframe = 1 };
    // Field sizes and coordinates beyond this are refused (nothing drawable is that large).
    static constexpr double kMaxExtent = 1e12;

    // eInvalidInput for a non-finite or huge value, a null up vector or one along the
    // line of sight, camera on the target or a field not larger than 0;
    // eNotSupported for the perspective projection. Nothing changes on a refusal.
    Tsrn::ErrorStatus setView(const TsGePoint3d& position, const TsGePoint3d& target, const TsGeVector3d& up,
                              double fieldWidth, double fieldHeight, Projection projection = kParallel);
    // eInvalidInput for a mode not listed.
    Tsrn::ErrorStatus setMode(int mode);
    int mode() const { return mMode; }

    TsGePoint3d position() const { return mPosition; }
    TsGePoint3d target() const { return mTarget; }
    TsGeVector3d upVector() const { return mUp; }
    double fieldWidth() const { return mFieldWidth; }
    double fieldHeight() const { return mFieldHeight; }
    bool isPerspective() const { return false; }

    // Moves camera and target by a world vector.
    Tsrn::ErrorStatus dolly(const TsGeVector3d& worldVector);
    // Makes what is shown factor times larger (the field shrinks by the factor).
    Tsrn::ErrorStatus zoom(double factor);
    // Turns the camera about the target: xAngle radians about the view's x axis, then
    // yAngle about its up axis; the up vector turns with it.
    Tsrn::ErrorStatus orbit(double xAngle, double yAngle);
    // World to device, for the device the view is on (a 1 x 1 device when on none). The
    // field is fitted whole into the device, centred, keeping its proportions.
    TsGeMatrix3d worldToDeviceMatrix() const;

    // Shows the object through the model (once); false when it already is, or a null.
    bool add(const TsDbObjectId& object, TsGsModel* model);
    // False when the view does not show the object.
    bool erase(const TsDbObjectId& object);
    void eraseAll();
    // The objects shown, with the model each is drawn through.
    const std::vector<std::pair<TsDbObjectId, TsGsModel*>>& objects() const { return mObjects; }

    // Marks the view for redrawing; update redraws the device when the view is marked.
    void invalidate() { mValid = false; }
    void update();
    bool isValid() const { return mValid; }
    // How often update redrew.
    int updateCount() const { return mUpdates; }
    TsGsDevice* device() const { return mDevice; }

private:
    friend class TsGsDevice;
    friend class TsGsManager;
    void forgetModel(TsGsModel* model);

    TsGePoint3d mPosition{0, 0, 1};
    TsGePoint3d mTarget;
    TsGeVector3d mUp{0, 1, 0};
    double mFieldWidth = 1.0;
    double mFieldHeight = 1.0;
    int mMode = kShadedWithEdges;
    std::vector<std::pair<TsDbObjectId, TsGsModel*>> mObjects;
    TsGsDevice* mDevice = nullptr;
    bool mValid = false;
    int mUpdates = 0;
};
