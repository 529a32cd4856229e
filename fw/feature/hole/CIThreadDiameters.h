#pragma once
// The diameter fields of a thread command: the major diameter proposes the nominal
// size of what the user types; each is checked against the next smaller one.
#include <qit/InputField.h>

#include <string>

class CITapDrlDia;

namespace Klvx::StandardThreads {

class CINomSize;
class CIMinorDia;

// The limits and kind the thread diameters share.
class CIThreadDiameter : public CI_Distance {
public:
    CIThreadDiameter(const char* name, const char* prompt, double initial);
};

class CIMajorDia : public CIThreadDiameter {
public:
    static constexpr unsigned kNotAboveMinor = 3886;

    // Either field may be null.
    CIMajorDia(const char* name, const char* prompt, double initial, CINomSize* nomSize, CIMinorDia* minor);
    void valueSetByUserCB() override { autonomsize(); }
    // Writes the nominal size of the value into the size field, unless there is none,
    // the field is in no command or the command's confirmation is off.
    void autonomsize();
    // Above the minor diameter (0 without a minor field).
    bool confirm();
    bool confirm(std::string& message) override;

private:
    CINomSize* mNomSize;
    CIMinorDia* mMinor;
};

class CIMinorDia : public CIThreadDiameter {
public:
    static constexpr unsigned kBelowTapDrill = 3937;

    CIMinorDia(const char* name, const char* prompt, double initial, CITapDrlDia* tapDrill);
    // Not below the tap drill diameter (0 without a tap drill field).
    bool confirm(std::string& message) override;

private:
    CITapDrlDia* mTapDrill;
};

} // namespace Klvx::StandardThreads

class CITapDrlDia : public Klvx::StandardThreads::CIThreadDiameter {
public:
    CITapDrlDia(const char* name, const char* prompt, double initial);
    void valueSetCB() override {}
    bool confirm(std::string& message) override
    {
        message.clear();
        return true;
    }
};
