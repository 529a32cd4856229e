#pragma once
// One system attribute of a database object: a name and a value that is a
// whole number, a real number or a text.
#include <cstdint>
#include <string>
#include <variant>

class KlvxSystemAttribute {
public:
    using Value = std::variant<std::int32_t, double, std::string>;

    KlvxSystemAttribute() = default;
    KlvxSystemAttribute(std::string name, Value value) : mName(std::move(name)), mValue(std::move(value)) {}

    const std::string& name() const { return mName; }
    const Value& value() const { return mValue; }
    void setValue(Value value) { mValue = std::move(value); }

    bool isDouble() const { return std::holds_alternative<double>(mValue); }
    // The value as a real number (a whole number converts; a text is 0).
    double asDouble() const;

    bool operator==(const KlvxSystemAttribute&) const = default;

private:
    std::string mName;
    Value mValue = std::int32_t(0);
};
