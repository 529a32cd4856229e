/*
 * Carries an object of an unknown class through filing: the common fields go through TsDbObject,
 * the rest is held as raw bytes in m_data. The form depends on the filer, and reading must mirror
 * writing for each kind.
 */
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbProxyObject.h>

TSRX_CONS_DEFINE_MEMBERS(TsDbProxyObject, TsDbObject);

void TsDbProxyObject::setOriginal(std::string className, std::vector<std::uint8_t> data)
{
    m_className = std::move(className);
    m_data = std::move(data);
}

// The common object fields are understood and kept live (owner, extension dictionary,
// reactors, extended data); the class's own part stays opaque bytes.
Tsrn::ErrorStatus TsDbProxyObject::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filer->filerType() == TsDb::kFileFiler) {
        // A file stores no length for these bytes, so everything from the current position to the
        // end is taken. The class name is not in this form and has to come from setOriginal.
        std::size_t rest = filer->size() - std::size_t(filer->tell());
        std::vector<std::uint8_t> data(rest);
        filer->readBytes(data.data(), std::uint32_t(rest));
        m_data = std::move(data);
    } else {
        filer->readString(&m_className);
        filer->readBinaryChunk(&m_data);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbProxyObject::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filer->filerType() == TsDb::kFileFiler) {
        filer->writeBytes(m_data.data(), std::uint32_t(m_data.size()));
    } else {
        // Other filers get the name and a chunk that dwgInFields reads back in this order.
        filer->writeString(m_className);
        filer->writeBinaryChunk(m_data.data(), std::uint32_t(m_data.size()));
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbProxyObject::dxfOutFields(TsDbDxfFiler* filer) const
{
    TsDbObject::dxfOutFields(filer);
    filer->writeSubclassMarker("TsDbProxyObject");
    filer->writeString(1, m_className);
    filer->writeInt32(90, std::int32_t(m_data.size()));
    return filer->filerStatus();
}
