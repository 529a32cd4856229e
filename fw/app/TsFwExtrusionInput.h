/*
 * Keeps the last extrusion choices as plain text and three flags. The constructor takes three of
 * the option texts from the message resources, and the initializers at the members supply the
 * rest. Values go in and out through the accessors unchanged: nothing is parsed, converted or
 * checked here, so a caller must be ready for any text, including an empty one.
 */
#pragma once
// The options the user chose last for an extrusion in this document: texts and
// flags the extrude command reads and writes; the modeller only makes the record.
#include <string>

class TsFwExtrusionInput {
public:
    TsFwExtrusionInput();

    // The getters return copies, so changing a result does not alter the record; the matching
    // setter has to be called.
    std::string thicknessOper() const { return mThicknessOper; }
    std::string thickness1() const { return mThickness1; }
    std::string thickness2() const { return mThickness2; }
    std::string angle() const { return mAngle; }
    std::string depth() const { return mDepth; }
    std::string operation() const { return mOperation; }
    std::string termination() const { return mTermination; }
    std::string toOption() const { return mToOption; }
    std::string fromOption() const { return mFromOption; }
    void setThicknessOper(const std::string& s) { mThicknessOper = s; }
    void setThickness1(const std::string& s) { mThickness1 = s; }
    void setThickness2(const std::string& s) { mThickness2 = s; }
    void setAngle(const std::string& s) { mAngle = s; }
    void setDepth(const std::string& s) { mDepth = s; }
    void setOperation(const std::string& s) { mOperation = s; }
    void setTermination(const std::string& s) { mTermination = s; }
    void setToOption(const std::string& s) { mToOption = s; }
    void setFromOption(const std::string& s) { mFromOption = s; }
    bool extend() const { return mExtend; }
    bool flipReverse() const { return mFlipReverse; }
    void setExtend(bool on) { mExtend = on; }
    void setFlipReverse(bool on) { mFlipReverse = on; }
    bool initializedWithTraitsValues() const { return mInitialized; }
    // For good: only assignment from another record clears it.
    void setInitializedWithTraitsValues() { mInitialized = true; }

private:
    std::string mThicknessOper;
    // A thickness is kept as text, not as a number, and starts as "1.0".
    std::string mThickness1 = "1.0";
    std::string mThickness2 = "1.0";
    // Angle and depth start empty, so a reader must allow for no value until a setter has run.
    std::string mAngle;
    std::string mDepth;
    std::string mOperation;
    std::string mTermination;
    std::string mToOption = "toPlnkwd _toPlnkwd";
    std::string mFromOption = "fmPlnkwd _fmPlnkwd";
    bool mExtend = false;
    bool mFlipReverse = false;
    bool mInitialized = false;
};
