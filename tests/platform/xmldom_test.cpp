// The XML document class: building, saving and loading UTF-16 text, and
// text that does not parse.
#include <gtest/gtest.h>

#include <string>

#include "win/msxml.h"

namespace {

// Strings and interfaces released at the end of the test.
struct Bstr {
  BSTR s;
  // Owns the string: the destructor frees it, and the default one starts null so an out-parameter
  // call can fill s.
  explicit Bstr(const char16_t* text) : s(SysAllocString(text)) {}
  Bstr() : s(nullptr) {}
  ~Bstr() { SysFreeString(s); }
  // SysStringLen keeps the whole length, including any embedded nulls; a null string reads as
  // empty.
  std::u16string Text() const { return s ? std::u16string(s, SysStringLen(s)) : std::u16string(); }
};

template <class T>
struct Ref {
  T* p = nullptr;
  // Holds one reference and drops it on destruction; null means there is nothing to release.
  ~Ref() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
};

class XmlDom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                               reinterpret_cast<void**>(&doc.p)),
              S_OK);
    // Synchronous loading, so loadXML has finished parsing by the time it returns.
    ASSERT_EQ(doc->put_async(VARIANT_FALSE), S_OK);
  }
  void TearDown() override {
    // Released and cleared here, before CoUninitialize, so the member's own destructor later finds
    // null and releases nothing.
    if (doc.p) doc.p->Release();
    doc.p = nullptr;
    CoUninitialize();
  }
  std::u16string Xml() {
    Bstr text;
    EXPECT_EQ(doc->get_xml(&text.s), S_OK);
    return text.Text();
  }
  std::u16string Attribute(IXMLDOMElement* element, const char16_t* name, HRESULT expected = S_OK) {
    Bstr key(name);
    VARIANT value;
    EXPECT_EQ(element->getAttribute(key.s, &value), expected);
    // Any result that is not a string, such as the value left for a missing attribute, reads as
    // <null>; VariantClear then frees the string.
    std::u16string text = value.vt == VT_BSTR ? std::u16string(value.bstrVal) : u"<null>";
    VariantClear(&value);
    return text;
  }
  Ref<IXMLDOMDocument> doc;
};

TEST_F(XmlDom, BuiltDocumentSavesAsTextWithItsDeclaration) {
  Bstr xml(u"xml"), version(u"version='1.0'"), root(u"PRINTER"), card(u"CARD"), size(u"Size");
  Ref<IXMLDOMProcessingInstruction> pi;
  ASSERT_EQ(doc->createProcessingInstruction(xml.s, version.s, &pi.p), S_OK);
  ASSERT_EQ(doc->appendChild(pi.p, nullptr), S_OK);
  Ref<IXMLDOMElement> printer, child;
  ASSERT_EQ(doc->createElement(root.s, &printer.p), S_OK);
  ASSERT_EQ(doc->putref_documentElement(printer.p), S_OK);
  ASSERT_EQ(doc->createElement(card.s, &child.p), S_OK);
  ASSERT_EQ(printer->appendChild(child.p, nullptr), S_OK);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(u"CR-80 \u00e9 <&>");
  EXPECT_EQ(child->setAttribute(size.s, value), S_OK);
  VariantClear(&value);
  // The declaration and the root are each followed by CR LF, markup characters in the attribute
  // are escaped, and the accented letter is kept as it is.
  EXPECT_EQ(Xml(), u"<?xml version='1.0'?>\r\n<PRINTER><CARD Size=\"CR-80 \u00e9 &lt;&amp;&gt;\"/></PRINTER>\r\n");
  EXPECT_EQ(Attribute(child.p, u"Size"), u"CR-80 \u00e9 <&>");
  EXPECT_EQ(Attribute(child.p, u"Units", S_FALSE), u"<null>");
  // A second root is refused; a name that is no XML name too.
  Ref<IXMLDOMElement> other;
  ASSERT_EQ(doc->createElement(card.s, &other.p), S_OK);
  EXPECT_EQ(doc->appendChild(other.p, nullptr), E_FAIL);
  Bstr bad(u"1st");
  Ref<IXMLDOMElement> none;
  EXPECT_EQ(doc->createElement(bad.s, &none.p), E_FAIL);
  // A refused name leaves the out-pointer null, so the Ref has nothing to release.
  EXPECT_EQ(none.p, nullptr);
}

TEST_F(XmlDom, LoadedTextIsWalkedChildByChild) {
  Bstr text(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ROOT a=\"\u4e2d\"><X/><!--c--><Y id=\"2\"/></ROOT>");
  VARIANT_BOOL loaded = VARIANT_FALSE;
  ASSERT_EQ(doc->loadXML(text.s, &loaded), S_OK);
  EXPECT_EQ(loaded, VARIANT_TRUE);
  Ref<IXMLDOMElement> root;
  ASSERT_EQ(doc->get_documentElement(&root.p), S_OK);
  EXPECT_EQ(Attribute(root.p, u"a"), u"\u4e2d");
  std::u16string seen;
  Ref<IXMLDOMNode> node;
  ASSERT_EQ(root->get_firstChild(&node.p), S_OK);
  while (node.p) {
    Bstr name;
    DOMNodeType type;
    ASSERT_EQ(node->get_nodeName(&name.s), S_OK);
    ASSERT_EQ(node->get_nodeType(&type), S_OK);
    // Each node type shows as one digit: 1 for elements, 8 for comments.
    seen += name.Text() + u"=" + char16_t(u'0' + type) + u" ";
    IXMLDOMNode* next = nullptr;
    node->get_nextSibling(&next);
    // The current node is released before its sibling takes its place, so the Ref holds one node
    // at a time, and a null sibling ends the loop.
    node.p->Release();
    node.p = next;
  }
  EXPECT_EQ(seen, u"X=1 #comment=8 Y=1 ");
}

TEST_F(XmlDom, TextThatDoesNotParseLeavesAnEmptyDocument) {
  Bstr good(u"<A/>");
  VARIANT_BOOL loaded;
  ASSERT_EQ(doc->loadXML(good.s, &loaded), S_OK);
  Ref<IXMLDOMElement> old;
  ASSERT_EQ(doc->get_documentElement(&old.p), S_OK);
  for (const char16_t* text :
       {u"<A><B></A>", u"", u"plain text", u"<!DOCTYPE A [<!ENTITY e SYSTEM \"/etc/passwd\">]><A>&e;</A>"}) {
    SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
    Bstr bad(text);
    // Set to true first so that the check below proves loadXML itself writes false.
    loaded = VARIANT_TRUE;
    HRESULT hr = doc->loadXML(bad.s, &loaded);
    if (std::u16string_view(text).starts_with(u"<!")) {
      // Parses, but the external entity is never read.
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(Xml().find(u"root:"), std::u16string::npos);
      continue;
    }
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(loaded, VARIANT_FALSE);
    Ref<IXMLDOMElement> root;
    // A failed load discards the previous tree, leaving no root and empty saved text.
    EXPECT_EQ(doc->get_documentElement(&root.p), S_FALSE);
    EXPECT_EQ(Xml(), u"");
  }
  // An element of the replaced tree stays usable but cannot be placed.
  EXPECT_EQ(Attribute(old.p, u"x", S_FALSE), u"<null>");
  // The old root belongs to the discarded tree, so it is refused as the new root.
  EXPECT_EQ(doc->putref_documentElement(old.p), E_INVALIDARG);
}

}  // namespace
