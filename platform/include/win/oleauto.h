// Automation values: VARIANT holding nothing, null, a string or a boolean.
#pragma once
#include "win/objbase.h"

typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

typedef USHORT VARTYPE;
enum VARENUM : VARTYPE { VT_EMPTY = 0, VT_NULL = 1, VT_I4 = 3, VT_BSTR = 8, VT_BOOL = 11 };

#define DISP_E_BADVARTYPE ((HRESULT)0x80020008L)

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    BSTR bstrVal;
    VARIANT_BOOL boolVal;
  };
};
typedef VARIANT VARIANTARG;

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (its string) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANTARG* pvarg);
