/*
 * Packs four version numbers into a small constant-friendly value that can be compared for
 * equality and order. Comparison runs from major to schema, and the first difference decides.
 */
#pragma once

// Version of the geometry library's filed formats.
class TsGeLibVersion {
public:
    constexpr TsGeLibVersion() = default;
    constexpr TsGeLibVersion(unsigned char major, unsigned char minor, unsigned char corrective,
                             unsigned char schema = 0)
        : mMajor(major), mMinor(minor), mCorrective(corrective), mSchema(schema) {}

    // Only declared here, as the class is still incomplete at this point; the definition follows
    // the class.
    static const TsGeLibVersion kReleaseCurrent;

    unsigned char majorVersion() const { return mMajor; }
    unsigned char minorVersion() const { return mMinor; }
    unsigned char correctiveVersion() const { return mCorrective; }
    unsigned char schemaVersion() const { return mSchema; }
    bool operator==(const TsGeLibVersion& o) const
    {
        return mMajor == o.mMajor && mMinor == o.mMinor && mCorrective == o.mCorrective && mSchema == o.mSchema;
    }
    bool operator<(const TsGeLibVersion& o) const
    {
        // Parts compare as numbers: 1.2.0 sorts before 1.10.0 because 2 < 10.
        if (mMajor != o.mMajor) return mMajor < o.mMajor;
        if (mMinor != o.mMinor) return mMinor < o.mMinor;
        if (mCorrective != o.mCorrective) return mCorrective < o.mCorrective;
        return mSchema < o.mSchema;
    }
    bool operator>(const TsGeLibVersion& o) const { return o < *this; }

private:
    unsigned char mMajor = 1;
    unsigned char mMinor = 0;
    unsigned char mCorrective = 0;
    unsigned char mSchema = 0;
};

// inline lets several source files include this definition without a duplicate symbol.
inline constexpr TsGeLibVersion TsGeLibVersion::kReleaseCurrent{1, 0, 0, 0};
