/*
 * Stores small values per dialog in the registry, each below a key built from the dialog's name.
 * The accessors first check persistency, name and key, and only then open the registry key, so a
 * refused call never reaches the registry. The key is opened afresh for each call, so a changed
 * dialog name takes effect at once.
 */
#include <mfc/DialogCommon.h>

#include <tsme/TsMeRegistry.h>

namespace {
// The name "Find" gives the path Dialogs\Find.
TsMeRegistry keyOf(const std::string& name) { return TsMeRegistry::config(("Dialogs\\" + name).c_str()); }
} // namespace

void DialogCommon::SetTopicName(const char* helpFile, const char* topic, int kind)
{
    m_helpFile = helpFile != nullptr ? helpFile : "";
    m_topic = topic != nullptr ? topic : "";
    m_topicKind = kind;
}

bool DialogCommon::getData(const char* key, int& value) const
{
    return m_persistent && !m_name.empty() && key != nullptr && keyOf(m_name).get(key, value);
}

bool DialogCommon::getData(const char* key, std::string& value) const
{
    return m_persistent && !m_name.empty() && key != nullptr && keyOf(m_name).get(key, value);
}

bool DialogCommon::setData(const char* key, int value)
{
    if (!m_persistent || m_name.empty() || key == nullptr)
        return false;
    TsMeRegistry r = keyOf(m_name);
    return r.set(key, value);
}

bool DialogCommon::setData(const char* key, const std::string& value)
{
    if (!m_persistent || m_name.empty() || key == nullptr)
        return false;
    TsMeRegistry r = keyOf(m_name);
    return r.set(key, value.c_str());
}

bool DialogCommon::removeData(const char* key)
{
    if (!m_persistent || m_name.empty() || key == nullptr)
        return false;
    TsMeRegistry r = keyOf(m_name);
    return r.remove(key);
}

// A stored 3 becomes 4. With persistency off or no name, both calls are refused and nothing is
// counted.
void DialogCommon::storeDlgPositionAndSize()
{
    int placed = 0;
    getData("PLACED", placed);
    setData("PLACED", placed + 1);
}
