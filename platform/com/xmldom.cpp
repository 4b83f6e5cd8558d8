// The XML document class over libxml2: documents, elements, processing
// instructions and other nodes as COM objects on one shared libxml2 tree.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "t65/com.h"
#include "t65/platform.h"
#include "win/msxml.h"

namespace {

// The tree a document and all its node objects share; it lives until the
// last of them is released. Trees replaced by loadXML and nodes made but not
// placed are kept until then, so that no node object ever points into freed
// memory.
// An empty tree whose text is written as characters, not references.
xmlDocPtr NewDoc() {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  if (doc) doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
  return doc;
}

// refs starts at 1 for the creator. Each node object then holds one reference of its own.
struct Tree {
  std::atomic<ULONG> refs{1};
  xmlDocPtr doc = nullptr;
  // Documents that loadXML has replaced, still reachable from older node objects.
  std::vector<xmlDocPtr> replaced;
  // Nodes made by createElement and createProcessingInstruction, and each root displaced by
  // putref_documentElement. At destruction only those still without a parent are freed here.
  std::vector<xmlNodePtr> made;

  Tree() : doc(NewDoc()) {}
  ~Tree() {
    // Only the tops of unplaced subtrees: freeing one frees what is below.
    std::vector<xmlNodePtr> unplaced;
    // A node that was appended somewhere has a parent and is freed along with its document.
    for (xmlNodePtr node : made)
      if (!node->parent) unplaced.push_back(node);
    std::sort(unplaced.begin(), unplaced.end());
    // One node can be listed twice: once when it is made and again when it is placed as root and
    // later displaced. Freeing it twice is avoided by dropping duplicates.
    unplaced.erase(std::unique(unplaced.begin(), unplaced.end()), unplaced.end());
    for (xmlNodePtr node : unplaced) xmlFreeNode(node);
    for (xmlDocPtr old : replaced) xmlFreeDoc(old);
    xmlFreeDoc(doc);
  }
  void AddRef() { ++refs; }
  void Release() {
    if (--refs == 0) delete this;
  }
};

// {6F0C3D25-8B1E-4C62-9A57-2D41E8B07A31}: answers the node's own record, for
// nodes passed back to the document.
constexpr IID kNodeCore = {0x6F0C3D25, 0x8B1E, 0x4C62, {0x9A, 0x57, 0x2D, 0x41, 0xE8, 0xB0, 0x7A, 0x31}};

// The record answered for kNodeCore. Document methods use it to check that a node passed in
// belongs to this tree and to reach its libxml node.
struct NodeCore {
  Tree* tree;
  xmlNodePtr node;
};

// A null BSTR becomes an empty string.
std::string Utf8(const OLECHAR* text) { return text ? t65::ToUtf8(text) : std::string(); }

// The length is passed explicitly so embedded NULs survive. A failed allocation gives
// E_OUTOFMEMORY with *out null.
HRESULT Answer(const std::u16string& text, BSTR* out) {
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Answer(const xmlChar* text, BSTR* out) {
  // Null libxml text gives an empty BSTR, not a null one.
  return Answer(t65::FromUtf8(text ? reinterpret_cast<const char*>(text) : ""), out);
}

// The node and its subtree as XML text.
std::string Dump(xmlDocPtr doc, xmlNodePtr node) {
  // An empty string comes back when no buffer can be made. Level 0 and format 0 add no
  // indentation.
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) return {};
  xmlNodeDump(buffer, doc, node, 0, 0);
  std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  xmlBufferFree(buffer);
  return text;
}

HRESULT Wrap(Tree* tree, xmlNodePtr node, IXMLDOMNode** out);

template <class Interface>
class Node : public Interface, protected NodeCore {
 public:
  // Each node object keeps the tree alive until its destructor runs, so the libxml nodes outlive
  // every object.
  Node(Tree* t, xmlNodePtr n) : NodeCore{t, n} { tree->AddRef(); }
  virtual ~Node() { tree->Release(); }

  // For kNodeCore the NodeCore base is returned without AddRef. The caller must not Release it and
  // may use it only while it holds the object.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, kNodeCore)) {
      *ppv = static_cast<NodeCore*>(this);
      return S_OK;
    }
    // OwnIid adds the subclass's own interface to IUnknown and IXMLDOMNode.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IXMLDOMNode) || IsEqualIID(riid, OwnIid())) {
      AddRef();
      *ppv = static_cast<Interface*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }

  // Elements and processing instructions answer their libxml name. The document, text, CDATA and
  // comment nodes answer the fixed DOM names.
  HRESULT get_nodeName(BSTR* name) override {
    if (!name) return E_POINTER;
    switch (node->type) {
      case XML_DOCUMENT_NODE:
        return Answer(u"#document", name);
      case XML_TEXT_NODE:
        return Answer(u"#text", name);
      case XML_CDATA_SECTION_NODE:
        return Answer(u"#cdata-section", name);
      case XML_COMMENT_NODE:
        return Answer(u"#comment", name);
      default:
        return Answer(node->name, name);
    }
  }
  // Any libxml type not listed reports NODE_INVALID, still with S_OK.
  HRESULT get_nodeType(DOMNodeType* type) override {
    if (!type) return E_POINTER;
    switch (node->type) {
      case XML_ELEMENT_NODE:
        *type = NODE_ELEMENT;
        break;
      case XML_TEXT_NODE:
        *type = NODE_TEXT;
        break;
      case XML_CDATA_SECTION_NODE:
        *type = NODE_CDATA_SECTION;
        break;
      case XML_PI_NODE:
        *type = NODE_PROCESSING_INSTRUCTION;
        break;
      case XML_COMMENT_NODE:
        *type = NODE_COMMENT;
        break;
      case XML_DOCUMENT_NODE:
        *type = NODE_DOCUMENT;
        break;
      default:
        *type = NODE_INVALID;
    }
    return S_OK;
  }
  HRESULT get_firstChild(IXMLDOMNode** child) override {
    if (!child) return E_POINTER;
    // Self() lets the document object read the current tree after loadXML. Wrap answers S_FALSE
    // and null when there is no child.
    return Wrap(tree, Self()->children, child);
  }
  HRESULT get_nextSibling(IXMLDOMNode** sibling) override {
    if (!sibling) return E_POINTER;
    // The document object always reports no sibling.
    return Wrap(tree, node->type == XML_DOCUMENT_NODE ? nullptr : node->next, sibling);
  }
  HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override {
    if (outNewChild) *outNewChild = nullptr;
    NodeCore* child = nullptr;
    // Only node objects from this file answer kNodeCore, so any other implementation is rejected.
    if (!newChild || FAILED(newChild->QueryInterface(kNodeCore, reinterpret_cast<void**>(&child)))) return E_INVALIDARG;
    // The doc check rejects nodes made for a tree that loadXML has since replaced.
    if (child->tree != tree || child->node->doc != tree->doc) return E_INVALIDARG;
    // Text would be merged into a neighbour by the tree, leaving its object
    // without a node; documents cannot be children.
    if (child->node->type != XML_ELEMENT_NODE && child->node->type != XML_PI_NODE &&
        child->node->type != XML_COMMENT_NODE)
      return E_NOTIMPL;
    // Walks from this node up to the root. The child may not be this node or any of its ancestors,
    // which keeps the tree free of cycles.
    for (xmlNodePtr up = Self(); up; up = up->parent)
      if (up == child->node) return E_INVALIDARG;
    if (Self()->type == XML_DOCUMENT_NODE && child->node->type == XML_ELEMENT_NODE && xmlDocGetRootElement(tree->doc))
      return E_FAIL;  // a document has one root element
    // Unlinking first moves a node that is already placed, instead of linking it twice.
    xmlUnlinkNode(child->node);
    if (!xmlAddChild(Self(), child->node)) return E_FAIL;
    if (outNewChild) {
      // The out pointer receives the same object with a reference of its own.
      newChild->AddRef();
      *outNewChild = newChild;
    }
    return S_OK;
  }
  HRESULT get_xml(BSTR* xmlString) override {
    if (!xmlString) return E_POINTER;
    std::string text;
    if (node->type == XML_DOCUMENT_NODE) {
      // Each top-level child is followed by CRLF and no XML declaration is written. For example, a
      // processing instruction and a root give "<?a b?>\r\n<r/>\r\n".
      for (xmlNodePtr n = Self()->children; n; n = n->next) text += Dump(tree->doc, n) + "\r\n";
    } else {
      text = Dump(tree->doc, node);
    }
    return Answer(t65::FromUtf8(text), xmlString);
  }

 protected:
  // The interface id each subclass answers besides IUnknown and IXMLDOMNode.
  virtual REFIID OwnIid() const = 0;
  // The document node follows the tree when loadXML replaces it.
  xmlNodePtr Self() const { return node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlNodePtr>(tree->doc) : node; }

 private:
  // The object's own COM count, separate from the tree's count.
  std::atomic<ULONG> refs_{1};
};

class PlainNode final : public Node<IXMLDOMNode> {
 public:
  using Node::Node;
  REFIID OwnIid() const override { return IID_IXMLDOMNode; }
};

class Pi final : public Node<IXMLDOMProcessingInstruction> {
 public:
  using Node::Node;
  REFIID OwnIid() const override { return IID_IXMLDOMProcessingInstruction; }
};

class Element final : public Node<IXMLDOMElement> {
 public:
  using Node::Node;
  REFIID OwnIid() const override { return IID_IXMLDOMElement; }

  // The variant is set to VT_NULL before any check, so the caller always gets a defined value. A
  // missing attribute gives S_FALSE with VT_NULL.
  HRESULT getAttribute(BSTR name, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    value->vt = VT_NULL;
    if (!name) return E_INVALIDARG;
    // xmlGetProp returns a copy, freed after conversion.
    xmlChar* text = xmlGetProp(node, BAD_CAST Utf8(name).c_str());
    if (!text) return S_FALSE;
    BSTR answer = nullptr;
    HRESULT hr = Answer(text, &answer);
    xmlFree(text);
    if (FAILED(hr)) return hr;
    value->vt = VT_BSTR;
    value->bstrVal = answer;
    return S_OK;
  }
  HRESULT setAttribute(BSTR name, VARIANT value) override {
    // Only string values are accepted.
    if (!name || value.vt != VT_BSTR) return E_INVALIDARG;
    std::string key = Utf8(name);
    // The name must be a valid XML name; an empty or invalid name gives E_FAIL.
    if (xmlValidateName(BAD_CAST key.c_str(), 0) != 0) return E_FAIL;
    return xmlSetProp(node, BAD_CAST key.c_str(), BAD_CAST Utf8(value.bstrVal).c_str()) ? S_OK : E_OUTOFMEMORY;
  }
};

class Document final : public Node<IXMLDOMDocument> {
 public:
  // The starting node is the first tree; after that, Self() follows tree->doc.
  explicit Document(Tree* t) : Node(t, reinterpret_cast<xmlNodePtr>(t->doc)) {}
  REFIID OwnIid() const override { return IID_IXMLDOMDocument; }

  // Only synchronous loading is supported.
  HRESULT put_async(VARIANT_BOOL isAsync) override { return isAsync ? E_NOTIMPL : S_OK; }

  HRESULT loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful) override {
    if (isSuccessful) *isSuccessful = VARIANT_FALSE;
    std::string text = Utf8(bstrXML);
    // The text is UTF-16 whatever its declaration says; no network, no
    // external entities, no entity expansion.
    xmlDocPtr parsed = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A parse failure does not keep the old content: the document becomes a fresh empty tree.
    if (!parsed) {
      parsed = NewDoc();
      if (!parsed) return E_OUTOFMEMORY;
    }
    // Text that parses but has no root element also counts as a failure and is swapped for an
    // empty tree.
    bool loaded = xmlDocGetRootElement(parsed) != nullptr;
    if (!loaded) {
      xmlFreeDoc(parsed);
      parsed = NewDoc();
      if (!parsed) return E_OUTOFMEMORY;
    }
    // The old tree is kept, not freed, because node objects may still point into it.
    tree->replaced.push_back(tree->doc);
    tree->doc = parsed;
    if (isSuccessful) *isSuccessful = loaded ? VARIANT_TRUE : VARIANT_FALSE;
    // Failure gives S_FALSE and VARIANT_FALSE. E_OUTOFMEMORY above leaves the old tree in place.
    return loaded ? S_OK : S_FALSE;
  }

  HRESULT get_documentElement(IXMLDOMElement** element) override {
    if (!element) return E_POINTER;
    *element = nullptr;
    // Each call makes a new Element object, so two calls give distinct objects for one node.
    xmlNodePtr root = xmlDocGetRootElement(tree->doc);
    if (!root) return S_FALSE;
    *element = new Element(tree, root);
    return S_OK;
  }

  HRESULT putref_documentElement(IXMLDOMElement* element) override {
    NodeCore* core = nullptr;
    if (!element || FAILED(element->QueryInterface(kNodeCore, reinterpret_cast<void**>(&core)))) return E_INVALIDARG;
    if (core->tree != tree || core->node->doc != tree->doc) return E_INVALIDARG;
    // Unlinking first moves the node out of wherever it was placed.
    xmlUnlinkNode(core->node);
    // The displaced root has no parent now, so it is listed for the tree to free at the end.
    if (xmlNodePtr old = xmlDocSetRootElement(tree->doc, core->node)) tree->made.push_back(old);
    return S_OK;
  }

  HRESULT createElement(BSTR tagName, IXMLDOMElement** element) override {
    if (!element) return E_POINTER;
    *element = nullptr;
    std::string name = Utf8(tagName);
    if (xmlValidateName(BAD_CAST name.c_str(), 0) != 0) return E_FAIL;
    // The node belongs to the document but has no parent until it is appended.
    xmlNodePtr made = xmlNewDocNode(tree->doc, nullptr, BAD_CAST name.c_str(), nullptr);
    if (!made) return E_OUTOFMEMORY;
    tree->made.push_back(made);
    *element = new Element(tree, made);
    return S_OK;
  }

  HRESULT createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi) override {
    if (!pi) return E_POINTER;
    *pi = nullptr;
    std::string name = Utf8(target);
    if (xmlValidateName(BAD_CAST name.c_str(), 0) != 0) return E_FAIL;
    // A null data BSTR gives a processing instruction with empty data.
    xmlNodePtr made = xmlNewDocPI(tree->doc, BAD_CAST name.c_str(), BAD_CAST Utf8(data).c_str());
    if (!made) return E_OUTOFMEMORY;
    tree->made.push_back(made);
    *pi = new Pi(tree, made);
    return S_OK;
  }
};

// The subclass is chosen by libxml type so that queries for the element and processing instruction
// interfaces succeed. A null node gives S_FALSE with null out.
HRESULT Wrap(Tree* tree, xmlNodePtr node, IXMLDOMNode** out) {
  *out = nullptr;
  if (!node) return S_FALSE;
  switch (node->type) {
    case XML_ELEMENT_NODE:
      *out = new Element(tree, node);
      break;
    case XML_PI_NODE:
      *out = new Pi(tree, node);
      break;
    default:
      *out = new PlainNode(tree, node);
  }
  return S_OK;
}

// The Document takes its own tree reference, and the creator's is dropped at once, so the document
// objects alone keep the tree.
HRESULT MakeDocument(REFIID riid, void** ppv) {
  auto* tree = new Tree;
  if (!tree->doc) {
    delete tree;
    return E_OUTOFMEMORY;
  }
  auto* document = new Document(tree);
  tree->Release();
  // QueryInterface adds the caller's reference. Releasing the construction reference then leaves
  // the caller as sole owner; an unsupported riid frees the document and its tree.
  HRESULT hr = document->QueryInterface(riid, ppv);
  document->Release();
  return hr;
}

// The document class is known to every process that has COM.
[[maybe_unused]] const bool kRegistered = (t65::RegisterComClass(CLSID_DOMDocument, MakeDocument), true);

}  // namespace
