#pragma once
// The toolkit's precise numbers: the text of a field read as a plain number when it
// is one (decimals, exponents, fractions such as 1/4 and mixed numbers such as 1-1/2
// or 1 1/2), else kept as an expression for the equation assistant to evaluate.
#include <string>

class MPreciseDbl {
public:
    MPreciseDbl() = default;
    explicit MPreciseDbl(double value);
    explicit MPreciseDbl(const std::string& text);

    // True when the whole text was a plain, finite number.
    bool isNumber() const { return mNumber; }
    bool isExpression() const { return !mNumber; }
    // The number (0 for an expression).
    double value() const { return mValue; }
    // The number written so that reading it back gives the same value; an expression
    // gives its text unchanged.
    std::string getValue() const;
    // Two numbers of exactly the same value, or two expressions of the same text.
    bool operator==(const MPreciseDbl& other) const;

protected:
    // Reads `text` (blanks around it allowed); false when it is not a plain number.
    static bool parse(const std::string& text, double& out);

    std::string mText;
    double mValue = 0.0;
    bool mNumber = false;
};

// An angle in degrees: a precise number optionally followed by "d" or the degree sign.
class MPreciseAngle : public MPreciseDbl {
public:
    MPreciseAngle() = default;
    explicit MPreciseAngle(const std::string& text);
};
