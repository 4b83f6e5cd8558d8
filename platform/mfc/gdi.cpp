// Drawing wrappers: GDI objects, device contexts and painting.
#include <memory>
#include <mutex>
#include <type_traits>

#include "win/afxwin.h"

namespace {

// Guards the handle maps in Temporary across threads.
std::mutex g_lock;

// Objects for handles the program did not make; they never own the handle
// and live as long as the program.
template <class T, class H>
T* Temporary(H handle) {
  if (!handle) return nullptr;
  // There is one map per wrapper and handle type, allocated once and never freed. Repeated calls
  // with the same handle return the same object, so callers may keep the pointer.
  static auto* map = new std::map<H, T*>;
  std::lock_guard guard(g_lock);
  T*& slot = (*map)[handle];
  if (!slot) {
    slot = new T;
    // Device contexts keep their handle in m_hDC, other GDI objects in m_hObject.
    if constexpr (std::is_base_of_v<CDC, T>)
      slot->m_hDC = handle;
    else
      slot->m_hObject = handle;
  }
  return slot;
}

}  // namespace

// ---- GDI objects -------------------------------------------------------------------
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  // A null handle is refused and the held object kept; otherwise the held object is deleted first,
  // so the wrapper owns what it attaches.
  if (!hObject) return FALSE;
  DeleteObject();
  m_hObject = hObject;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach runs first, so the wrapper is empty whether or not ::DeleteObject succeeds.
  return ::DeleteObject(Detach());
}

CFont* CFont::FromHandle(HFONT hFont) { return Temporary<CFont>(hFont); }
CBrush* CBrush::FromHandle(HBRUSH hBrush) { return Temporary<CBrush>(hBrush); }
CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) { return Temporary<CBitmap>(hBitmap); }

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

// ---- Device contexts ---------------------------------------------------------------
CDC::~CDC() {
  // Only a DC made by CreateCompatibleDC is owned; attached and temporary DCs are left to whoever
  // made them.
  if (ownsDC_) DeleteDC();
}

CDC* CDC::FromHandle(HDC hDC) { return Temporary<CDC>(hDC); }

BOOL CDC::Attach(HDC hDC) {
  if (!hDC) return FALSE;
  // Attaching does not take ownership, so the destructor will not delete this DC.
  m_hDC = hDC;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = nullptr;
  ownsDC_ = false;
  return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
  // On failure the current DC is kept; on success an owned previous DC is deleted before the new
  // one takes its place.
  HDC h = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
  if (!h) return FALSE;
  if (ownsDC_) DeleteDC();
  m_hDC = h;
  ownsDC_ = true;
  return TRUE;
}

BOOL CDC::DeleteDC() {
  // Deletes whatever handle is held, owned or not, and clears ownership through Detach.
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

CFont* CDC::SelectObject(CFont* pFont) {
  // The previously selected font comes back as a non-owning temporary wrapper, so it can be
  // selected back later; a null previous handle gives nullptr.
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont ? pFont->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr)));
}

SIZE CDC::GetTextExtent(const CString& text) const {
  // size stays 0 by 0 when the measurement fails.
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(m_hDC, text, text.GetLength(), &size);
  return size;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  // The brush lives only for this call.
  CBrush brush(clr);
  ::FillRect(m_hDC, lpRect, brush);
}

// BeginPaint fills m_ps, which EndPaint needs in the destructor.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // Detach clears the handle and ownership, so the CDC destructor does not delete the paint DC
  // that EndPaint has released.
  Detach();
}

// ---- Window and application pieces that draw --------------------------------------
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

// A window using the system font returns no handle, which gives nullptr.
CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }

HICON CWinApp::LoadIcon(UINT nIDResource) const {
  return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
}
