// The optional localization component that the driver user interface and
// the companion programs ask for texts: its class and its dual interface
// (the dispatch methods, then the ones called).
#pragma once
#include "win/objbase.h"

struct ILocalizer : IUnknown {
  STDMETHOD(GetTypeInfoCount)(UINT* count) = 0;
  STDMETHOD(GetTypeInfo)(UINT index, DWORD locale, void** info) = 0;
  STDMETHOD(GetIDsOfNames)(REFIID riid, OLECHAR** names, UINT count, DWORD locale, LONG* ids) = 0;
  STDMETHOD(Invoke)
  (LONG id, REFIID riid, DWORD locale, WORD flags, void* params, void* result, void* exception, UINT* argError) = 0;
  STDMETHOD(LookupText)(LONG number, BSTR* text, LONG* unavailable) = 0;
  STDMETHOD(ReservedMethod)() = 0;
  STDMETHOD(AttachProduct)(BSTR model, BSTR driver, BSTR maker, LONG* unavailable) = 0;

 protected:
  ~ILocalizer() = default;
};

// {1A3777F7-6D36-44BD-931F-166B0DCF98DB}
inline constexpr CLSID kLocalizerClass = {0x1A3777F7, 0x6D36, 0x44BD, {0x93, 0x1F, 0x16, 0x6B, 0x0D, 0xCF, 0x98, 0xDB}};
// {1B393C37-B93A-49BA-8C23-80BA9211AA34}
inline constexpr IID kLocalizerInterface = {
    0x1B393C37, 0xB93A, 0x49BA, {0x8C, 0x23, 0x80, 0xBA, 0x92, 0x11, 0xAA, 0x34}};
