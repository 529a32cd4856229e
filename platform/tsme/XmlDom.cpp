/*
 * Puts a small reading interface over pugixml, so that callers never handle its types. A Document
 * parses a file or a text into one tree, selectNodes walks that tree by element names, and the
 * Elements it hands out hold bare pointers to the tree's nodes. Both load methods empty the tree
 * before anything else, so even a refused load ends the use of earlier Elements.
 */
#include "XmlDom.h"

#include <pugixml.hpp>

#include <cstring>
#include <sstream>
#include <sys/stat.h>

namespace Klvx::XMLDOM {

class DocumentData {
public:
    pugi::xml_document doc;
};

namespace {

// Rebuilds pugixml's handle from the untyped pointer an Element keeps. The const is cast away only
// because the handle's constructor takes a mutable node.
const pugi::xml_node node(const void* p)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(p)));
}

} // namespace

std::string Element::getAttribute(const char* name) const
{
    if (mNode == nullptr || name == nullptr)
        return std::string();
    return node(mNode).attribute(name).value();
}

Element Element::parentNode() const
{
    if (mNode == nullptr)
        return Element();
    const pugi::xml_node parent = node(mNode).parent();
    // Above the root element pugixml has a document node, which is no element, so a walk upwards
    // ends here.
    if (!parent || parent.type() != pugi::node_element)
        return Element();
    return Element(parent.internal_object());
}

std::string Element::getXML() const
{
    if (mNode == nullptr)
        return std::string();
    std::ostringstream out;
    node(mNode).print(out, "", pugi::format_raw);
    return out.str();
}

Element NodeList::item(int index) const
{
    if (index < 0 || index >= length())
        return Element();
    return Element(mNodes[static_cast<std::size_t>(index)]);
}

Document::Document() : mData(std::make_unique<DocumentData>()) {}
Document::~Document() = default;

bool Document::load(const std::string& path)
{
    mData->doc.reset();
    struct stat st {};
    // The order matters: st holds the file's type and size only once stat has succeeded.
    if (path.empty() || path.size() > kMaxPath || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) > kMaxFileSize)
        return false;
    if (!mData->doc.load_file(path.c_str())) {
        // A failed parse can leave part of a tree behind; the reset keeps the document empty
        // whenever the answer is false.
        mData->doc.reset();
        return false;
    }
    return true;
}

bool Document::loadXML(const char* text)
{
    mData->doc.reset();
    if (text == nullptr || std::strlen(text) > kMaxFileSize)
        return false;
    if (!mData->doc.load_string(text)) {
        mData->doc.reset();
        return false;
    }
    return true;
}

// For "/a/b" the level starts as the document, becomes its children named a, then all their
// children named b. A path without a leading slash, or with an empty name as in "/a//b" or "/a/",
// selects nothing.
NodeList Document::selectNodes(const char* path) const
{
    NodeList list;
    if (path == nullptr || path[0] != '/')
        return list;
    // Walk the names level by level; every match on one level opens the next.
    std::vector<pugi::xml_node> level{mData->doc};
    std::string rest(path + 1);
    while (!level.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string name = rest.substr(0, slash);
        if (name.empty())
            return list;
        std::vector<pugi::xml_node> next;
        for (const pugi::xml_node& n : level)
            for (pugi::xml_node c : n.children(name.c_str()))
                next.push_back(c);
        level.swap(next);
        if (slash == std::string::npos)
            break;
        rest.erase(0, slash + 1);
    }
    for (const pugi::xml_node& n : level)
        list.mNodes.push_back(n.internal_object());
    return list;
}

} // namespace Klvx::XMLDOM
