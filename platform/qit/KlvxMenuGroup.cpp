#include "KlvxMenuGroup.h"

#include "KlvxPopup.h"
#include "src/MenuModel.h"

#include <cctype>
#include <sstream>
#include <string>

namespace {

std::string trimmed(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Adds the items of one line under the popup (or the popup's item) it names.
bool addLine(QitMenus::Node& root, const std::string& line)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string head = line.substr(0, colon);
    const std::size_t slash = head.find('/');
    const std::string popup = trimmed(head.substr(0, slash));
    const std::string item = slash == std::string::npos ? std::string() : trimmed(head.substr(slash + 1));
    if (popup.empty() || (slash != std::string::npos && (item.empty() || item.find('/') != std::string::npos)))
        return false;
    QitMenus::Node* under = &root.childOrNew(popup);
    if (!item.empty())
        under = &under->childOrNew(item);
    std::stringstream names(line.substr(colon + 1));
    std::string name;
    while (std::getline(names, name, ',')) {
        name = trimmed(name);
        if (name.empty())
            return false;
        under->childOrNew(name);
    }
    return true;
}

} // namespace

KlvxMenuGroup::KlvxMenuGroup()
{
    if (QitMenus::Group* g = QitMenus::loaded()) {
        mMenu = &g->root;
        mGroup = g;
    }
}

KlvxMenuGroup::~KlvxMenuGroup() = default;

bool KlvxMenuGroup::IsKLVName() const
{
    const auto* g = static_cast<const QitMenus::Group*>(mGroup);
    if (!g || g->name.size() != 3)
        return false;
    std::string upper;
    for (char c : g->name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "KLV";
}

KlvxPopup* KlvxMenuGroup::Popup(const char* name, bool) const
{
    const auto* g = static_cast<const QitMenus::Group*>(mGroup);
    QitMenus::Node* popup = g && name ? g->root.child(name) : nullptr;
    return popup ? new KlvxPopup(popup) : nullptr;
}

bool KlvxMenuGroup::loadMenus(const char* groupName, const char* text)
{
    if (!groupName || !*groupName || !text)
        return false;
    auto g = std::make_unique<QitMenus::Group>();
    g->name = groupName;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (!addLine(g->root, line))
            return false;
    }
    QitMenus::setLoaded(std::move(g));
    return true;
}

void KlvxMenuGroup::unloadMenus() { QitMenus::setLoaded(nullptr); }

int KlvxMenuGroup::isEnabled(const char* path)
{
    const QitMenus::Group* g = QitMenus::loaded();
    if (!g || !path)
        return -1;
    const QitMenus::Node* node = &g->root;
    std::stringstream parts(path);
    std::string part;
    int depth = 0;
    while (node && std::getline(parts, part, '/')) {
        node = node->child(trimmed(part));
        ++depth;
    }
    if (!node || depth < 2)
        return -1;
    return node->enabled ? 1 : 0;
}

long KlvxMenuGroup::enableCalls()
{
    const QitMenus::Group* g = QitMenus::loaded();
    return g ? g->enableCalls : 0;
}
