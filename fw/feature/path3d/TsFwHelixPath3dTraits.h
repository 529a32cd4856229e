#pragma once
// The input with which a helix path is made or edited: the definition (which two
// of pitch, revolutions and height are given), the shape (one or two diameters),
// the axis (a work axis or a cylindrical, conical or toroidal face), the sketch
// plane of the start point, and the values as expression texts of the part.
#include "feature/path3d/TsFwPath3dTraits.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeDBString.h>

class FACE;
class TsFwDatumAxis;
class TsFwDatumOrientedPlane;

class TsFwHelixPath3dTraits : public TsFwPath3dTraits {
    FW_DECLARE_MEMBERS(TsFwHelixPath3dTraits);

    enum HelixDefinitionType {
        kPitchRevolutions = 0,
        kRevolutionsHeight = 1,
        kPitchHeight = 2,
        kSpiral = 3,
        kNoDefinition = 4
    };
    enum HelixShapeType {
        kOneDiameter = 0,
        kTwoDiameters = 1,
        kNoShape = 2
    };

    // Clockwise by default.
    TsFwHelixPath3dTraits() = default;
    // An input for the part: no kind chosen yet, clockwise as the drawing measures angles.
    TsFwHelixPath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody);
    TsFwHelixPath3dTraits(const TsFwHelixPath3dTraits&) = default;
    TsFwHelixPath3dTraits& operator=(const TsFwHelixPath3dTraits&) = default;
    ~TsFwHelixPath3dTraits() override = default;

    // Setters mark the input dirty.
    void setFlipNormal(int on);
    void setClockWise(int on);
    void setHelixShapeType(const HelixShapeType& type);
    void setHelixDefinitionType(const HelixDefinitionType& type);
    void setAxis(const DbRef<TsFwDatumAxis>& axis);
    void setAxisFace(FACE* face);
    void setSketchPlane(const DbRef<TsFwDatumOrientedPlane>& plane);
    void setRevolutions(const TsMeDBString& text) { setText(mRevolutions, text); }
    void setHeight(const TsMeDBString& text) { setText(mHeight, text); }
    void setPitch(const TsMeDBString& text) { setText(mPitch, text); }
    void setStartAngle(const TsMeDBString& text) { setText(mStartAngle, text); }
    void setHelixMajorDiam(const TsMeDBString& text) { setText(mMajorDiameter, text); }
    void setHelixMinorDiam(const TsMeDBString& text) { setText(mMinorDiameter, text); }
    void setTaperAngle(const TsMeDBString& text) { setText(mTaperAngle, text); }

    int isFlipNormal() const { return mFlipNormal; }
    int isClockWise() const { return mClockwise; }
    HelixShapeType helixShapeType() const { return mShape; }
    HelixDefinitionType helixDefinitionType() const { return mDefinition; }
    const DbRef<TsFwDatumAxis>& getAxis() const { return mAxis; }
    FACE* getAxisFace() const { return mAxisFace; }
    const DbRef<TsFwDatumOrientedPlane>& getSketchPlane() const { return mSketchPlane; }
    void getRevolutions(TsMeDBString& out) const { out = mRevolutions; }
    void getHeight(TsMeDBString& out) const { out = mHeight; }
    void getPitch(TsMeDBString& out) const { out = mPitch; }
    void getStartAngle(TsMeDBString& out) const { out = mStartAngle; }
    void getHelixMajorDiam(TsMeDBString& out) const { out = mMajorDiameter; }
    void getHelixMinorDiam(TsMeDBString& out) const { out = mMinorDiameter; }
    void getTaperAngle(TsMeDBString& out) const { out = mTaperAngle; }

    // No kind chosen and empty values; the sketch plane and the taper text stay.
    void clearTraits() override;
    using TsFwPath3dTraits::makeCopy;
    Fw::Status makeCopy(TsFwHelixPath3dTraits& out) const;
    Fw::Status makeCopy(TsFwFeatureTraits*& copy) const override;

    // Writes the derived one of pitch, revolutions and height into its text
    // ("%11.4f"): 5004 when a given text does not evaluate, 5032 for a
    // non-positive divisor, 5000 without a definition.
    Fw::Status calcHelixDefinitionValues();
    // The values of the texts in the part's parameter scope (5004 when one does
    // not evaluate), after deriving the third of the definition.
    Fw::Status evaluateHelixStrings(double& major, double& minor, double& startAngle, double& taperAngle, double& pitch,
                                    double& height, double& revolutions);
    // Whether the texts describe a helix whose radius stays positive.
    bool isValidDefinition();

private:
    void setText(TsMeDBString& field, const TsMeDBString& text);
    Fw::Status evaluate(const TsMeDBString& text, double& out) const;

    int mFlipNormal = 0;
    int mClockwise = 1;
    HelixShapeType mShape = kNoShape;
    HelixDefinitionType mDefinition = kNoDefinition;
    DbRef<TsFwDatumAxis> mAxis;
    FACE* mAxisFace = nullptr;
    DbRef<TsFwDatumOrientedPlane> mSketchPlane;
    TsMeDBString mRevolutions = "1.0";
    TsMeDBString mHeight = "1.0";
    TsMeDBString mPitch = "1.0";
    TsMeDBString mStartAngle = "0.0";
    TsMeDBString mMajorDiameter = "1.0";
    TsMeDBString mMinorDiameter = "1.0";
    TsMeDBString mTaperAngle = "0.0";
};
