/*
 * Keeps the camera, field and object list of a view and derives the matrix that the device draws
 * with. Setters check their input before storing it, so a refusal changes nothing, and a
 * successful change clears the valid mark. update then has the device redraw and sets the mark
 * again. The up vector needn't be perpendicular to the line of sight; the matrix works out its own
 * upright axis.
 */
#include <tsgs/TsGsDevice.h>
#include <tsgs/TsGsModel.h>
#include <tsgs/TsGsView.h>

#include <algorithm>
#include <cmath>

namespace {
bool sane(double v) { return std::isfinite(v) && std::fabs(v) <= TsGsView::kMaxExtent; }
bool sane(const TsGePoint3d& p) { return sane(p.x) && sane(p.y) && sane(p.z); }
bool sane(const TsGeVector3d& v) { return sane(v.x) && sane(v.y) && sane(v.z); }
} // namespace

Tsrn::ErrorStatus TsGsView::setView(const TsGePoint3d& position, const TsGePoint3d& target, const TsGeVector3d& up,
                                    double fieldWidth, double fieldHeight, Projection projection)
{
    if (!sane(position) || !sane(target) || !sane(up) || !sane(fieldWidth) || !sane(fieldHeight))
        return Tsrn::eInvalidInput;
    if (fieldWidth <= 0 || fieldHeight <= 0)
        return Tsrn::eInvalidInput;
    const TsGeVector3d sight = position - target;
    // The cross product's length is |up| |sight| sin(angle), so the scaled limit refuses a sine up
    // to 1e-12 whatever the lengths. orbit and worldToDeviceMatrix normalise this product and need
    // it non-zero.
    if (sight.length() <= 0 || up.length() <= 0 || up.crossProduct(sight).length() <= 1e-12 * up.length() * sight.length())
        return Tsrn::eInvalidInput;
    if (projection != kParallel)
        return Tsrn::eNotSupported;
    mPosition = position;
    mTarget = target;
    mUp = up.normal();
    mFieldWidth = fieldWidth;
    mFieldHeight = fieldHeight;
    invalidate();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsGsView::setMode(int mode)
{
    if (mode != kShadedWithEdges && mode != kWireframe)
        return Tsrn::eInvalidInput;
    mMode = mode;
    invalidate();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsGsView::dolly(const TsGeVector3d& v)
{
    // Both end points are checked before either moves, so camera and target stay together.
    if (!sane(v) || !sane(mPosition + v) || !sane(mTarget + v))
        return Tsrn::eInvalidInput;
    mPosition += v;
    mTarget += v;
    invalidate();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsGsView::zoom(double factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        return Tsrn::eInvalidInput;
    // A factor of 2 turns a 10 x 5 field into 5 x 2.5.
    const double w = mFieldWidth / factor, h = mFieldHeight / factor;
    // A field too small for its numbers to differ from the target's is as bad as a huge one.
    const double least = 1e-9 * std::max(1.0, mTarget.asVector().length());
    // The lower limit grows with the target's distance from the origin: at 1e6 units it is 1e-3.
    if (!sane(w) || !sane(h) || w < least || h < least)
        return Tsrn::eInvalidInput;
    mFieldWidth = w;
    mFieldHeight = h;
    invalidate();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsGsView::orbit(double xAngle, double yAngle)
{
    if (!std::isfinite(xAngle) || !std::isfinite(yAngle))
        return Tsrn::eInvalidInput;
    const TsGeVector3d sight = mPosition - mTarget;
    // Points to the right in the picture: up (0,1,0) and sight (0,0,1) give (1,0,0).
    const TsGeVector3d xAxis = mUp.crossProduct(sight).normal();
    const TsGeMatrix3d rx = TsGeMatrix3d::rotation(xAngle, xAxis, mTarget);
    const TsGeVector3d up1 = rx * mUp;
    const TsGeMatrix3d ry = TsGeMatrix3d::rotation(yAngle, up1, mTarget);
    // rx acts first. The second turn is about the up vector as rx left it, so it swings the camera
    // without tilting up any further.
    const TsGeMatrix3d r = ry * rx;
    mPosition = r * mPosition;
    // Normalising again keeps rounding from building up over many small turns.
    mUp = (r * mUp).normal();
    invalidate();
    return Tsrn::eOk;
}

TsGeMatrix3d TsGsView::worldToDeviceMatrix() const
{
    const int w = mDevice && mDevice->width() > 0 ? mDevice->width() : 1;
    const int h = mDevice && mDevice->height() > 0 ? mDevice->height() : 1;
    const TsGeVector3d z = (mPosition - mTarget).normal();
    const TsGeVector3d x = mUp.crossProduct(z).normal();
    const TsGeVector3d y = z.crossProduct(x);
    // The smaller ratio lets the whole field fit: 200 x 100 on 400 x 400 gives min(2, 4) = 2,
    // which fills 400 x 200 pixels.
    const double s = std::min(w / mFieldWidth, h / mFieldHeight);
    // Rows: device x, y and depth of a world point.
    TsGeMatrix3d m;
    // The depth row isn't scaled, so depth stays in world units, as the device's edge allowance
    // expects.
    const TsGeVector3d rows[3] = {x * s, y * s, z};
    const double centre[3] = {w / 2.0, h / 2.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        m.entry[i][0] = rows[i].x;
        m.entry[i][1] = rows[i].y;
        m.entry[i][2] = rows[i].z;
        // This offset sends the target to the device's centre at depth 0.
        m.entry[i][3] = centre[i] - rows[i].dotProduct(mTarget.asVector());
    }
    return m;
}

bool TsGsView::add(const TsDbObjectId& object, TsGsModel* model)
{
    if (object.isNull() || model == nullptr)
        return false;
    auto it = std::find_if(mObjects.begin(), mObjects.end(), [&](const auto& e) { return e.first == object; });
    if (it != mObjects.end())
        return false;
    mObjects.emplace_back(object, model);
    // Another view may already have listed the object in this model, so it is looked up first.
    if (std::find(model->mObjects.begin(), model->mObjects.end(), object) == model->mObjects.end())
        model->mObjects.push_back(object);
    invalidate();
    return true;
}

bool TsGsView::erase(const TsDbObjectId& object)
{
    auto it = std::find_if(mObjects.begin(), mObjects.end(), [&](const auto& e) { return e.first == object; });
    if (it == mObjects.end())
        return false;
    mObjects.erase(it);
    invalidate();
    return true;
}

void TsGsView::eraseAll()
{
    if (!mObjects.empty())
        invalidate();
    mObjects.clear();
}

void TsGsView::forgetModel(TsGsModel* model)
{
    const auto n = mObjects.size();
    std::erase_if(mObjects, [&](const auto& e) { return e.second == model; });
    if (mObjects.size() != n)
        invalidate();
}

void TsGsView::update()
{
    if (mValid)
        return;
    // This redraws every view on the device, but only this view is marked valid and counted.
    if (mDevice)
        mDevice->update();
    mValid = true;
    ++mUpdates;
}
