/*
 * Keeps group-code items in a list with one read position: writes append at the end wherever that
 * position is, reads advance it, and a reader can step back or test for a marker.
 */
#include <tsdb/TsDbDxfFiler.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsDbDxfFiler, TsRxObject);

Tsrn::ErrorStatus TsDbDxfFiler::writeItem(const TsResBufItem& item)
{
    if (m_status != Tsrn::eOk)
        return m_status;
    m_items.push_back(item);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDxfFiler::readItem(TsResBufItem& item)
{
    if (m_status != Tsrn::eOk)
        return m_status;
    // The end is answered but not stored in m_status, so pushBackItem and further reads still
    // work.
    if (m_pos >= m_items.size()) {
        item = TsResBufItem();
        return Tsrn::eEndOfFile;
    }
    item = m_items[m_pos++];
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDxfFiler::pushBackItem()
{
    if (m_pos == 0)
        return Tsrn::eInvalidIndex;
    --m_pos;
    return Tsrn::eOk;
}

bool TsDbDxfFiler::atSubclassData(const char* className)
{
    if (m_pos < m_items.size() && m_items[m_pos].code == 100 && className != nullptr
        && m_items[m_pos].asString() == className) {
        ++m_pos;
        return true;
    }
    return false;
}
