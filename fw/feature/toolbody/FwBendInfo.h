#pragma once
// The bend's values as one plain record, shared by the bend feature and its traits:
// the two parameters that drive the current combination, the bend-line profile and
// the flag bits (which side, which way, both sides, and the combination).
#include <tsme/DbRef.h>

#include <cstdint>

class KlvxOpenProfile;
class TsFwParam;

class FwBendInfo {
public:
    enum BitFlag : std::uint8_t {
        kFlipWidth = 0x01,  // the bend-line direction reversed: the other side bends
        kFlipArc = 0x02,    // the bend direction (sketch normal) reversed
        kBothSides = 0x04,  // both sides bend, half the angle each
        kAngleWidth = 0x08, // combination 1
        kRadiusWidth = 0x10 // combination 2
    };

    FwBendInfo() = default;
    FwBendInfo(const FwBendInfo&) = default;
    FwBendInfo& operator=(const FwBendInfo&) = default;

    bool isSet(BitFlag f) const { return (mFlags & f) != 0; }
    void set(BitFlag f) { mFlags = std::uint8_t(mFlags | f); }
    void unset(BitFlag f) { mFlags = std::uint8_t(mFlags & ~f); }
    void toggle(BitFlag f) { mFlags = std::uint8_t(mFlags ^ f); }
    bool operator==(const FwBendInfo& o) const
    {
        return mFirst.id() == o.mFirst.id() && mSecond.id() == o.mSecond.id() && mBendLine.id() == o.mBendLine.id() &&
               mFlags == o.mFlags;
    }
    bool operator!=(const FwBendInfo& o) const { return !(*this == o); }
    void copyFields(FwBendInfo& to) const { to = *this; }

    const DbRef<TsFwParam>& firstParam() const { return mFirst; }
    const DbRef<TsFwParam>& secondParam() const { return mSecond; }
    const DbRef<KlvxOpenProfile>& bendLine() const { return mBendLine; }
    std::uint8_t flags() const { return mFlags; }
    DbRef<TsFwParam>& rFirstParam() { return mFirst; }
    DbRef<TsFwParam>& rSecondParam() { return mSecond; }
    DbRef<KlvxOpenProfile>& rBendLine() { return mBendLine; }
    void setFlags(std::uint8_t f) { mFlags = f; }

private:
    DbRef<TsFwParam> mFirst;
    DbRef<TsFwParam> mSecond;
    DbRef<KlvxOpenProfile> mBendLine;
    std::uint8_t mFlags = 0;
};
