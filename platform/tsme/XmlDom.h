#pragma once
// The engine library's XML reader: a document loaded from a file or a text, its
// elements selected by a path and read by attribute. Only reading is offered.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Klvx::XMLDOM {

class DocumentData;

// One element of a loaded document; a null element answers empty texts. Valid while
// its document lives and is not loaded again.
class Element {
public:
    Element() = default;
    bool isNull() const { return mNode == nullptr; }
    // The attribute's text (UTF-8), empty when absent.
    std::string getAttribute(const char* name) const;
    // The parent element, null for the document element.
    Element parentNode() const;
    // The element written as XML text.
    std::string getXML() const;

private:
    friend class Document;
    friend class NodeList;
    explicit Element(const void* node) : mNode(node) {}
    const void* mNode = nullptr;
};

class NodeList {
public:
    int length() const { return static_cast<int>(mNodes.size()); }
    // Null for an index out of range.
    Element item(int index) const;

private:
    friend class Document;
    std::vector<const void*> mNodes;
};

class Document {
public:
    // Files larger than this are refused unread: a document of the product is small.
    static constexpr std::size_t kMaxFileSize = 4u << 20;
    // Longer paths are refused, as the host's own path buffers would.
    static constexpr std::size_t kMaxPath = 260;

    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Loading is always synchronous; the flag is kept for callers that set it.
    void setAsync(bool on) { mAsync = on; }
    bool async() const { return mAsync; }
    // True when the file was read and parsed as a whole; false (the document empty) for
    // a missing, unreadable or too large file, a path longer than kMaxPath, or a text
    // that is not well-formed XML.
    bool load(const std::string& path);
    bool loadXML(const char* text);
    // The elements on an absolute path of element names ("/a/b/c"), in document order.
    NodeList selectNodes(const char* path) const;

private:
    std::unique_ptr<DocumentData> mData;
    bool mAsync = true;
};

} // namespace Klvx::XMLDOM
