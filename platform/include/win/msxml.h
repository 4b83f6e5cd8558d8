// The XML document object model: a document class made by CoCreateInstance,
// its nodes, elements and processing instructions, loaded synchronously from
// UTF-16 text and saved as UTF-16 text.
#pragma once
#include "win/oleauto.h"

typedef enum tagDOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12
} DOMNodeType;

// {F6D90F11-9C73-11D3-B32E-00C04F990BB4}
inline constexpr CLSID CLSID_DOMDocument = {
    0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};
// {2933BF80-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMNode = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF81-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMDocument = {
    0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF86-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMElement = {
    0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF89-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMProcessingInstruction = {
    0x2933BF89, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Every getter answers S_FALSE with a null result when there is nothing to
// answer (no child, no sibling, no attribute of that name).
struct IXMLDOMNode : IUnknown {
  STDMETHOD(get_nodeName)(BSTR* name) = 0;
  STDMETHOD(get_nodeType)(DOMNodeType* type) = 0;
  STDMETHOD(get_firstChild)(IXMLDOMNode** child) = 0;
  STDMETHOD(get_nextSibling)(IXMLDOMNode** sibling) = 0;
  // Moves `newChild` (of the same document) to the end of this node's
  // children; `outNewChild` may be null.
  STDMETHOD(appendChild)(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
  // The node and everything below it as text.
  STDMETHOD(get_xml)(BSTR* xmlString) = 0;

 protected:
  ~IXMLDOMNode() = default;
};

struct IXMLDOMElement : IXMLDOMNode {
  // VT_BSTR, or VT_NULL and S_FALSE when the element has no such attribute.
  STDMETHOD(getAttribute)(BSTR name, VARIANT* value) = 0;
  // A VT_BSTR value; other kinds are refused with E_INVALIDARG.
  STDMETHOD(setAttribute)(BSTR name, VARIANT value) = 0;

 protected:
  ~IXMLDOMElement() = default;
};

struct IXMLDOMProcessingInstruction : IXMLDOMNode {
 protected:
  ~IXMLDOMProcessingInstruction() = default;
};

struct IXMLDOMDocument : IXMLDOMNode {
  // Loading is always synchronous; asking for asynchronous loading is refused.
  STDMETHOD(put_async)(VARIANT_BOOL isAsync) = 0;
  // Replaces the document's content with the parsed text: S_FALSE and
  // VARIANT_FALSE, with the document emptied, when the text is no
  // well-formed XML.
  STDMETHOD(loadXML)(BSTR bstrXML, VARIANT_BOOL* isSuccessful) = 0;
  STDMETHOD(get_documentElement)(IXMLDOMElement** element) = 0;
  // Makes the element the document's root, replacing the root it had.
  STDMETHOD(putref_documentElement)(IXMLDOMElement* element) = 0;
  STDMETHOD(createElement)(BSTR tagName, IXMLDOMElement** element) = 0;
  // The target "xml" is the XML declaration.
  STDMETHOD(createProcessingInstruction)(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi) = 0;

 protected:
  ~IXMLDOMDocument() = default;
};
