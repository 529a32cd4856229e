#pragma once
// The dimension-association prompt: while a value is typed, the user takes it from a
// dimension instead: a host dimension or a fillet's radius display picked at once, or
// one shown after a feature or part was picked. The answer is the dimension
// parameter's name, its expression or the measured value, as the caller's field
// validates it. Features whose dimensions the prompt showed are taken down again on
// every way out.
#include "select/FwSelection.h"
#include "select/FwSelectionSet.h"

#include <qit/InputField.h>

#include <string>
#include <vector>

class FwAssociateToSelectionSet;

class FwAssociateToSelection : public FwSelection {
public:
    CI_Selection* copy() const override { return new FwAssociateToSelection(*this); }
    // A dimension or radius display of the kind asked for whose value the field takes;
    // any other pick: a feature that can be edited.
    int verifyCB(CI_SelectionSet* set, int& keep) override;
    // A dimension ends the prompt with its text; a feature shows its dimensions.
    void selectedCB(CI_SelectionSet* set) override;
    // A pick on a part's faces: the features found show their dimensions.
    int pickFaces(CI_SelectionSet* set, const double point[3], std::vector<TsDbFullSubentPath>& paths) override;
    int pickFacesFromEdge(CI_SelectionSet* set, std::vector<TsDbFullSubentPath>& paths) override;
    // The feature of the selection shows its dimensions at its default pick.
    static void showDimensions(FwAssociateToSelectionSet* set, const FwSelection& selection);
    const std::string& associationText() const { return mText; }
    // Whether the pick is a host dimension or a radius display.
    bool isDimensionPick() const;

private:
    std::string mText;
};

class FwAssociateToSelectionSet : public FwSelectionSet {
public:
    FwAssociateToSelectionSet(const std::string& firstPrompt, const std::string& secondPrompt, InputField* field,
                              CI_Bitfield allowedVars, CI_Bitfield assocTypes);
    // Takes down every feature still shown.
    ~FwAssociateToSelectionSet() override;

    void resetFilterStats() override;
    void getFilterMessages(std::vector<std::string>& messages, int single) override;
    CI_Selection* newSelection(const EntityType* type) override;
    // The last feature shown is taken down (and its pick taken back); with none
    // shown the toolkit's undo answers. Always 9.
    int undoSelectionCB() override;

    InputField* field() const { return mField; }
    CI_Bitfield allowedVars() const { return mAllowed; }
    CI_Bitfield assocTypes() const { return mAssoc; }
    const std::string& resultText() const { return mResult; }
    void setResultText(const std::string& t) { mResult = t; }
    void refuseValue(const std::string& message)
    {
        mInvalidValue = true;
        mMessage = message;
    }
    void setWrongLinearType() { mWrongLinear = true; }
    void setWrongAngularType() { mWrongAngular = true; }
    // A feature whose dimensions were shown: switched to the second prompt.
    void featureShown(const DbRef<TsFwFeature>& feature);
    const std::vector<DbRef<TsFwFeature>>& displayedFeatures() const { return mDisplayed; }
    void takeDownAll();

private:
    void takeDown(const DbRef<TsFwFeature>& feature);

    bool mInvalidValue = false;
    std::string mMessage;
    InputField* mField;
    std::string mFirst, mSecond;
    CI_Bitfield mAllowed, mAssoc;
    bool mWrongLinear = false, mWrongAngular = false;
    std::string mResult;
    std::vector<DbRef<TsFwFeature>> mDisplayed;
};

class FwAssociateToPromptObj {
public:
    // True with the text of the dimension picked; false for Enter, Escape, a pick that
    // gives no text, or association types that are neither linear nor angular.
    static bool doPrompt(CI_Bitfield allowedVars, CI_Bitfield assocTypes, std::string& out, InputField* field);
};

// How a host dimension names the parameter it shows and the part that owns it (the
// sketch dimensions' extended data, installed when the sketch subsystem loads): false
// when it names none.
using SketchDimensionOwner = bool (*)(const TsDbObject* dimension, std::string& name, TsDbObjectId& part);
void setSketchDimensionOwner(SketchDimensionOwner owner);

// The text (a parameter's name or expression) and value of a picked dimension or
// radius display; false when it names no parameter the allowed variables reach.
bool getAssociationText(const CI_Selection& selection, std::string& text, double& value, CI_Bitfield allowedVars);
// The measurement of a picked host dimension; false for anything else or a negative one.
bool getDimensionMeasurement(const CI_Selection& selection, double& value);
