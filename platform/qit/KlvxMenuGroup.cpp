/*
 * Parses a menu description into a tree of named nodes and a list of toolbars, and answers lookups
 * on them. The loaded group is held by QitMenus and shared by the static methods and the
 * instances. Popups and items point into its tree, so what they change is what isEnabled reads
 * back. An instance picks the group up in its constructor, so loadMenus has to come first.
 */
#include "KlvxMenuGroup.h"

#include "KlvxPopup.h"
#include "KlvxToolbar.h"
#include "src/MenuModel.h"

#include <cctype>
#include <sstream>
#include <string_view>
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

// A line "toolbar Name" adds a hidden toolbar; false when the line is of
// another form.
bool addToolbar(QitMenus::Group& group, const std::string& line)
{
    constexpr std::string_view kKeyword = "toolbar";
    // A blank must follow the keyword, so "toolbars X" is refused, as is "toolbar" alone.
    if (line.compare(0, kKeyword.size(), kKeyword) != 0 || line.size() == kKeyword.size() ||
        !std::isspace(static_cast<unsigned char>(line[kKeyword.size()])) || line.find(':') != std::string::npos)
        return false;
    const std::string name = trimmed(line.substr(kKeyword.size()));
    if (name.empty() || name.find_first_of(" \t,") != std::string::npos)
        return false;
    // Naming a toolbar twice is accepted and keeps one entry.
    if (!group.toolbar(name)) {
        group.toolbars.push_back(std::make_unique<QitMenus::Toolbar>());
        group.toolbars.back()->name = name;
    }
    return true;
}

// Adds the items of one line under the popup (or the popup's item) it names.
bool addLine(QitMenus::Node& root, const std::string& line)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string head = line.substr(0, colon);
    // "File / Recent: A, B" puts A and B under Recent in the popup File. A second slash before the
    // colon is refused.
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
    // "File:" gives a popup without items, and a trailing comma passes because getline finds
    // nothing after it. "File: A,,B" is refused after A was added, which does not matter because
    // loadMenus then drops the whole new group.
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
    // The constructor set this handle from a Group, which is what makes the cast back valid.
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
    // The new popup refers to the node and does not copy it, so it must not be used once the group
    // is gone.
    return popup ? new KlvxPopup(popup) : nullptr;
}

KlvxToolbar* KlvxMenuGroup::Toolbar(const char* name) const
{
    const auto* g = static_cast<const QitMenus::Group*>(mGroup);
    return g && name && g->toolbar(name) ? new KlvxToolbar(name) : nullptr;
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
        // Trimming first also removes the '\r' of Windows line ends and lets a '#' line be
        // indented.
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.find(':') == std::string::npos ? !addToolbar(*g, line) : !addLine(g->root, line))
            return false;
    }
    // Reached only when every line was accepted; a refused line leaves a group loaded earlier in
    // place.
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
    // "File" alone has depth 1 and gives -1 even when that popup exists. Only the last node's own
    // flag counts, so an enabled item under a disabled one still gives 1.
    if (!node || depth < 2)
        return -1;
    return node->enabled ? 1 : 0;
}

long KlvxMenuGroup::enableCalls()
{
    const QitMenus::Group* g = QitMenus::loaded();
    return g ? g->enableCalls : 0;
}

int KlvxMenuGroup::isToolbarVisible(const char* name)
{
    const QitMenus::Group* g = QitMenus::loaded();
    const QitMenus::Toolbar* t = g && name ? g->toolbar(name) : nullptr;
    return t ? (t->visible ? 1 : 0) : -1;
}

long KlvxMenuGroup::toolbarCalls()
{
    const QitMenus::Group* g = QitMenus::loaded();
    long n = 0;
    if (g)
        for (const auto& t : g->toolbars)
            n += t->visibilityCalls;
    return n;
}
