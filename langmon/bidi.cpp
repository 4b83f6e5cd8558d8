/*
 * Builds bidirectional response containers whose memory comes entirely from the router functions
 * of spoolss.dll, so that the spooler can free them. Allocate numbers the entries and marks them
 * empty, SetBlob fills one entry with a copy of some bytes, and Take hands the container over;
 * until Take, Release or the destructor return it through the router.
 */
#include <cstring>
#include <string>

#include "bidi.h"
#include "win/kernel.h"

namespace {

template <class F>
F RouterProc(const char* name) {
  // GetModuleHandleW only finds a module that is already loaded; when spoolss.dll is not, every
  // lookup yields null and the container methods fail.
  HMODULE router = GetModuleHandleW(u"spoolss.dll");
  FARPROC proc = router ? GetProcAddress(router, name) : nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

CBidiRespContainer::~CBidiRespContainer() { Release(); }

void CBidiRespContainer::Release() {
  if (!m_pContainer) return;
  using Free = DWORD(WINAPI*)(PBIDI_RESPONSE_CONTAINER);
  // The pointer is dropped even when the free routine cannot be found.
  if (auto free = RouterProc<Free>("RouterFreeBidiResponseContainer")) free(m_pContainer);
  m_pContainer = nullptr;
}

bool CBidiRespContainer::Allocate(DWORD count) {
  Release();
  auto alloc = RouterProc<PFN_ROUTERALLOCBIDIRESPONSECONTAINER>("RouterAllocBidiResponseContainer");
  // RouterAllocBidiMem is checked as well, so no container is made that SetBlob could not fill.
  if (!alloc || !RouterProc<PFN_ROUTERALLOCBIDIMEM>("RouterAllocBidiMem")) return false;
  m_pContainer = alloc(count);
  if (!m_pContainer) return false;
  m_pContainer->Version = 1;
  m_pContainer->Flags = 0;
  m_pContainer->Count = count;
  for (DWORD i = 0; i < count; ++i) {
    m_pContainer->aData[i].dwResult = 0;
    // Entry i answers request i.
    m_pContainer->aData[i].dwReqNumber = i;
    m_pContainer->aData[i].data.dwBidiType = BIDI_NULL;
  }
  return true;
}

bool CBidiRespContainer::SetBlob(DWORD index, const BYTE* bytes, DWORD size) {
  if (!m_pContainer || index >= m_pContainer->Count) return false;
  auto alloc = RouterProc<PFN_ROUTERALLOCBIDIMEM>("RouterAllocBidiMem");
  if (!alloc) return false;
  BIDI_RESPONSE_DATA& entry = m_pContainer->aData[index];
  entry.data.dwBidiType = BIDI_BLOB;
  entry.data.u.biData.cbBuf = size;
  // The router allocator is called even for a size of 0; if it returns null, the entry stays typed
  // BIDI_BLOB with cbBuf set and no data.
  entry.data.u.biData.pData = static_cast<LPBYTE>(alloc(size));
  if (!entry.data.u.biData.pData) return false;
  if (size) std::memcpy(entry.data.u.biData.pData, bytes, size);
  return true;
}

PBIDI_RESPONSE_CONTAINER CBidiRespContainer::Take() {
  PBIDI_RESPONSE_CONTAINER container = m_pContainer;
  m_pContainer = nullptr;
  return container;
}
