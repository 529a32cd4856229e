/*
 * Carries single values between the geometry library and a drawing filer, turning the filer's
 * status codes into true or false. Reads share readInto, writes test usable() themselves, and
 * result() turns the outcome back into a status.
 */
#include <tsme/TsMeDwgIO.h>

template <class T, class Read>
bool TsMeDwgIO::readInto(T& v, Read read)
{
    if (!usable())
        return false;
    // Read into a temporary, so that a read failing partway cannot leave a half-written value in
    // v.
    T value{};
    if ((m_filer->*read)(&value) != Tsrn::eOk)
        return false;
    v = value;
    return true;
}

bool TsMeDwgIO::readBool(bool& v) { return readInto(v, &TsDbDwgFiler::readBool); }
bool TsMeDwgIO::readLong(int32_t& v) { return readInto(v, &TsDbDwgFiler::readInt32); }
bool TsMeDwgIO::readDouble(double& v) { return readInto(v, &TsDbDwgFiler::readDouble); }
bool TsMeDwgIO::readPoint3d(TsGePoint3d& p) { return readInto(p, &TsDbDwgFiler::readPoint3d); }
bool TsMeDwgIO::readVector3d(TsGeVector3d& v) { return readInto(v, &TsDbDwgFiler::readVector3d); }

bool TsMeDwgIO::writeBool(bool v) { return usable() && m_filer->writeBool(v) == Tsrn::eOk; }
bool TsMeDwgIO::writeLong(int32_t v) { return usable() && m_filer->writeInt32(v) == Tsrn::eOk; }
bool TsMeDwgIO::writeDouble(double v) { return usable() && m_filer->writeDouble(v) == Tsrn::eOk; }
bool TsMeDwgIO::writePoint3d(const TsGePoint3d& p) { return usable() && m_filer->writePoint3d(p) == Tsrn::eOk; }
bool TsMeDwgIO::writeVector3d(const TsGeVector3d& v) { return usable() && m_filer->writeVector3d(v) == Tsrn::eOk; }

Tsrn::ErrorStatus TsMeDwgIO::result(bool ok) const
{
    if (m_filer == nullptr)
        return Tsrn::eNullObjectPointer;
    // An error the filer already holds is kept as the earlier cause. With ok true and the filer in
    // error, that error is still the answer.
    if (!ok && m_filer->filerStatus() == Tsrn::eOk)
        m_filer->setFilerStatus(Tsrn::eInvalidData);
    return m_filer->filerStatus();
}
