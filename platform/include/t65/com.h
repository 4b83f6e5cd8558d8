// The process's table of in-process COM classes that CoCreateInstance makes.
#pragma once
#include "win/objbase.h"

namespace t65 {

// Makes a new object of the class and answers its interface `riid`
// (E_NOINTERFACE when it has none).
using ComClassFactory = HRESULT (*)(REFIID riid, void** ppv);

// Adds a class (a later registration of the same class replaces it); a null
// factory removes it.
void RegisterComClass(REFCLSID clsid, ComClassFactory factory);

}  // namespace t65
