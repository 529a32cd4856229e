#pragma once
// Turns a pick into one feature: a face, an edge or a work feature's display
// over a part, or a point over a part whose faces the view ray crosses. The
// result is a feature id with the part instance it was picked in, and, when
// the caller asks, the face hit and the point of the pick on the feature.
// Which of the features that made or changed a face the pick means is the
// subclasses' choice (nested, primitive and owner pickers). Lives for one
// selection on the caller's stack.
#include "feature/TsFwFeatureId.h"
#include "part/FwPartPick.h"
#include "part/TsFwPartInstance.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <initializer_list>
#include <vector>

class EDGE;
class ENTITY_LIST;
class FACE;
class TsRxClass;

using TsRxClassTsMePtrArray = std::vector<const TsRxClass*>;

class TsFwPickFeature {
public:
    TsFwPickFeature(int workFeatures = 1, int sketchItems = 0, int activePartOnly = 1,
                    const TsRxClassTsMePtrArray* include = nullptr, const TsRxClassTsMePtrArray* exclude = nullptr,
                    FACE** faceOut = nullptr, TsGePoint3d* pointOut = nullptr);
    TsFwPickFeature(const TsFwPickFeature& other) = default;
    TsFwPickFeature& operator=(const TsFwPickFeature& other) = default;
    virtual ~TsFwPickFeature();

    // The subclass's choice among the features of the faces handed over: 0 with the
    // picked id set, 5000 no faces, 5014 cancelled, 5032 none passes.
    virtual Fw::Status toggleFeatures(const ENTITY_LIST& picked, const ENTITY_LIST& faces,
                                      const TsFwPartInstance& instance, const TsGePoint3d& pickPoint) = 0;
    // The first of the faces that belongs to the picked feature; null for none.
    virtual FACE* getSelectedFace(const ENTITY_LIST& faces) = 0;
    // The transform of the application object's active part instance.
    virtual TsGeMatrix3d transform() const;
    // The edge's one or two faces, the face of the more recent owners first.
    virtual void orderFacesFromEdge(const EDGE* edge, ENTITY_LIST& out) const;

    // Asks for picks until one gives a feature: 0, 5014 when cancelled, 5021 when
    // the user enters nothing.
    Fw::Status pickFeature(const char* prompt);
    // Resolves one pick without asking for it.
    Fw::Status getFeatureFromPick(const TsFwPickList& picks);
    // Where the view ray through the pick point meets the face (world
    // coordinates): 0; 5001 the ray test failed; 5026 no point (retry 0).
    static Fw::Status getFacePickPoint(FACE* face, const TsGePoint3d& pickPoint, TsGePoint3d& out,
                                       const TsGeMatrix3d& instanceTransform, int retry);
    // The class filter: 1 when the feature passes.
    int passesFilters(const DbRef__TsFwFeature& feature) const;

    int isNull() const { return mPickedId.isNull(); }
    void feature(const DbRef__TsFwFeature& leaf) { mPickedId.leafFeature(leaf); }
    const TsFwFeatureId& pickedId() const { return mPickedId; }
    const TsFwPartInstance& partInstance() const { return mPickedInstance; }
    void setOutputMessages(int on) { mMessages = on; }
    int outputMessages() const { return mMessages; }
    void setAllowExternal(int on) { mAllowExternal = on; }

protected:
    // The boundary point of the face nearest the view ray within the radius.
    static Fw::Status intersectRayEdges(FACE* face, const TsGePoint3d& rayStart, const TsGeVector3d& rayDirection,
                                        double radius, TsGePoint3d& out, const TsGeMatrix3d& instanceTransform);
    void setPicked(const TsFwFeatureId& id, const TsFwPartInstance& instance);
    // Where the view ray through the pick point meets the oriented work plane
    // moved by the instance (world coordinates).
    // The pick point on a work plane, axis, point, sketched work point or
    // coordinate system moved by the instance; the pick point itself when the
    // feature has no geometry.
    static TsGePoint3d pointOnWorkFeature(const TsDbObjectId& feature, const TsGePoint3d& pickPoint,
                                          const TsFwPartInstance& instance);
    static TsGePoint3d pointOnPlane(const TsDbObjectId& plane, const TsGePoint3d& pickPoint,
                                    const TsFwPartInstance& instance);
    // Prints the message of module 69 unless messages are off.
    void message(const char* defaultText, int number) const;

private:
    Fw::Status emptyPick(const TsFwPickList& picks);
    Fw::Status edgePick(const TsFwPickList& picks, int& found);
    Fw::Status facePick(const TsFwPickList& picks, int& found);
    using WorkPick = Fw::Status (*)(const TsFwPickList&, DbRef__TsFwFeature&, TsFwPartInstance&, int);
    // The first of the pick functions that resolves the pick decides.
    Fw::Status firstWorkFeature(const TsFwPickList& picks, std::initializer_list<WorkPick> tries, int& found);
    Fw::Status workFeaturePick(const TsFwPickList& picks, int& found);
    Fw::Status sketchItemPick(const TsFwPickList& picks, int& found);
    Fw::Status finishWithFace(FACE* face, const TsGePoint3d& pickPoint, const TsFwPartInstance& instance);

    int mWorkFeatures;
    int mSketchItems;
    int mActivePartOnly;
    TsRxClassTsMePtrArray mInclude;
    TsRxClassTsMePtrArray mExclude;
    TsFwFeatureId mPickedId;
    TsFwPartInstance mPickedInstance;
    FACE** mFaceOut;
    TsGePoint3d* mPointOut;
    int mMessages = 1;
    int mAllowExternal = 1;
};
