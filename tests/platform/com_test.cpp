// COM apartments, the in-process class table and BSTRs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "t65/com.h"
#include "win/oleauto.h"

namespace {

// {0C7E2A51-1D7B-4B9A-9C31-6A0B2E6F7D11}
constexpr CLSID kClass = {0x0C7E2A51, 0x1D7B, 0x4B9A, {0x9C, 0x31, 0x6A, 0x0B, 0x2E, 0x6F, 0x7D, 0x11}};
// Differs from kClass only in its first field and is never registered; it serves as both an
// unknown class and an unknown interface id.
constexpr CLSID kUnknownClass = {0x0C7E2A52, 0x1D7B, 0x4B9A, {0x9C, 0x31, 0x6A, 0x0B, 0x2E, 0x6F, 0x7D, 0x11}};

// An object with only IUnknown; alive counts live instances so tests can see when the factory's
// objects are destroyed.
struct Counted final : IUnknown {
  // Starts at 1 for the reference its creator holds.
  std::atomic<ULONG> refs{1};
  static inline std::atomic<int> alive{0};
  Counted() { ++alive; }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // The out pointer is nulled on failure so the caller never sees a stale value.
    if (!IsEqualIID(riid, IID_IUnknown)) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *ppv = this;
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    ULONG n = --refs;
    if (!n) {
      // The count drops before delete, while the object is still valid.
      --alive;
      delete this;
    }
    return n;
  }
};

// QueryInterface adds the caller's reference, and Release then drops the creator's, so on success
// the caller holds the only one and on failure the object is destroyed at once; hence alive stays
// 0 after the E_NOINTERFACE case.
HRESULT MakeCounted(REFIID riid, void** ppv) {
  auto* object = new Counted;
  HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

TEST(Com, ClassesAreMadeOnlyInsideAnApartmentAndOnlyWhenRegistered) {
  t65::RegisterComClass(kClass, MakeCounted);
  // A non-null sentinel lets the test see that a failed call clears the output.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  // A second init on the same thread returns S_FALSE and needs its own CoUninitialize, hence the
  // two calls further down.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  // The class is found, but the factory's QueryInterface rejects the interface id.
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, kUnknownClass, &object), E_NOINTERFACE);
  EXPECT_EQ(Counted::alive, 0);
  ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
  EXPECT_EQ(Counted::alive, 1);
  static_cast<IUnknown*>(object)->Release();
  EXPECT_EQ(Counted::alive, 0);
  // Another thread has an apartment of its own.
  std::thread([] {
    void* other = nullptr;
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &other), CO_E_NOTINITIALIZED);
  }).join();
  // A null factory removes the registration.
  t65::RegisterComClass(kClass, nullptr);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
}

TEST(Com, StringsKnowTheirLength) {
  BSTR s = SysAllocString(u"T65");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(std::u16string(s), u"T65");
  SysFreeString(s);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  // The length prefix, not a NUL, ends the text.
  BSTR inner = SysAllocStringLen(u"a\0b", 3);
  ASSERT_NE(inner, nullptr);
  DWORD prefix;
  // The DWORD just before the text holds the byte length: 3 units times 2 bytes is 6.
  std::memcpy(&prefix, reinterpret_cast<BYTE*>(inner) - sizeof prefix, sizeof prefix);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(SysStringByteLen(inner), 6u);
  EXPECT_EQ(std::u16string(inner, SysStringLen(inner)), std::u16string(u"a\0b", 3));
  // A NUL follows the counted units, past the embedded one.
  EXPECT_EQ(inner[3], u'\0');
  SysFreeString(inner);
  // A null source gives 2 zero units; the check reads those and the terminator after them.
  BSTR zeros = SysAllocStringLen(nullptr, 2);
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(SysStringLen(zeros), 2u);
  EXPECT_EQ(zeros[0] | zeros[1] | zeros[2], 0);
  SysFreeString(zeros);
}

TEST(Com, VariantClearFreesItsStringAndEmptiesIt) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"owned");
  EXPECT_EQ(VariantClear(&v), S_OK);  // the sanitizer build sees a leak otherwise
  EXPECT_EQ(v.vt, VT_EMPTY);
  v.vt = 0x7777;
  // An unknown variant type is rejected.
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
}

}  // namespace
