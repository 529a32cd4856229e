#pragma once
#include <tsge/TsGePoint3d.h>

#include <cstdint>

// Stream of values that the geometry file I/O reads and writes; the database side adapts
// its own filers to it. Every call answers false when the value could not be moved.
class TsGeFiler {
public:
    virtual ~TsGeFiler() = default;
    virtual bool readBool(bool& v) = 0;
    virtual bool writeBool(bool v) = 0;
    virtual bool readLong(int32_t& v) = 0;
    virtual bool writeLong(int32_t v) = 0;
    virtual bool readDouble(double& v) = 0;
    virtual bool writeDouble(double v) = 0;

    virtual bool readPoint3d(TsGePoint3d& p) { return readDouble(p.x) && readDouble(p.y) && readDouble(p.z); }
    virtual bool writePoint3d(const TsGePoint3d& p) { return writeDouble(p.x) && writeDouble(p.y) && writeDouble(p.z); }
    virtual bool readVector3d(TsGeVector3d& v) { return readDouble(v.x) && readDouble(v.y) && readDouble(v.z); }
    virtual bool writeVector3d(const TsGeVector3d& v) { return writeDouble(v.x) && writeDouble(v.y) && writeDouble(v.z); }
};
