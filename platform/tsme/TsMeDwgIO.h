#pragma once
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeFileIO.h>
#include <tsge/TsGeFiler.h>

// Lets the geometry library's file I/O (TsGeFileIO) read and write through a drawing
// filer, so geometry values travel inside object records. Longs are the filer's 32-bit
// integers, points and vectors its own forms. A failed read leaves the value unchanged;
// once the filer is in error every call answers false.
class TsMeDwgIO : public TsGeFiler {
public:
    explicit TsMeDwgIO(TsDbDwgFiler* filer) : m_filer(filer) {}

    TsDbDwgFiler* filer() const { return m_filer; }

    bool readBool(bool& v) override;
    bool writeBool(bool v) override;
    bool readLong(int32_t& v) override;
    bool writeLong(int32_t v) override;
    bool readDouble(double& v) override;
    bool writeDouble(double v) override;
    bool readPoint3d(TsGePoint3d& p) override;
    bool writePoint3d(const TsGePoint3d& p) override;
    bool readVector3d(TsGeVector3d& v) override;
    bool writeVector3d(const TsGeVector3d& v) override;

    // The status a dwgInFields/dwgOutFields answers after a geometry call that answered
    // ok: the filer's own status. A refusal the filer did not see (damaged record,
    // unsupported kind or version) becomes eInvalidData, set on the filer too, so that a
    // reader checking once at the end sees it. Without a filer: eNullObjectPointer.
    Tsrn::ErrorStatus result(bool ok) const;

    // One geometry value (vector, point, NURBS or composite curve) to or from the filer.
    template <class Geometry>
    static Tsrn::ErrorStatus outFields(TsDbDwgFiler* filer, const Geometry& value,
                                       const TsGeLibVersion& version = TsGeLibVersion::kReleaseCurrent)
    {
        TsMeDwgIO io(filer);
        return io.result(filer != nullptr && TsGeFileIO::outFields(&io, value, version));
    }
    template <class Geometry>
    static Tsrn::ErrorStatus inFields(TsDbDwgFiler* filer, Geometry& value,
                                      const TsGeLibVersion& version = TsGeLibVersion::kReleaseCurrent)
    {
        TsMeDwgIO io(filer);
        return io.result(filer != nullptr && TsGeFileIO::inFields(&io, value, version));
    }

private:
    bool usable() const { return m_filer != nullptr && m_filer->filerStatus() == Tsrn::eOk; }
    template <class T, class Read>
    bool readInto(T& v, Read read);

    TsDbDwgFiler* m_filer;
};
