// Window classes: one process-wide namespace, names compared without case.
#include <map>
#include <mutex>

#include "internal.h"
#include "win/commctrl.h"

namespace t65::user {
namespace {

// Two views of the same classes share one lock. The list keeps registration order for name lookup,
// and the map finds a class by atom. nextAtom only grows, so an unregistered class's atom is never
// handed out again.
struct ClassTable {
  std::mutex lock;
  std::vector<std::shared_ptr<WndClass>> classes;
  std::map<ATOM, std::shared_ptr<WndClass>> atoms;
  ATOM nextAtom = 0xC000;
};

ClassTable& Classes() {
  // A function-local static is built once, on first use.
  static ClassTable table;
  return table;
}

std::shared_ptr<WndClass> FindLocked(ClassTable& t, LPCWSTR name) {
  // An atom can be passed in place of a name pointer; those are looked up in the atom map.
  if (IS_INTRESOURCE(name)) {
    auto it = t.atoms.find(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)));
    return it == t.atoms.end() ? nullptr : it->second;
  }
  for (auto& c : t.classes)
    if (CompareNoCase(c->name, name) == 0) return c;
  return nullptr;
}

ATOM Register(const WNDCLASSW& wc, bool system) {
  ClassTable& t = Classes();
  std::lock_guard guard(t.lock);
  // A name that matches an existing class without regard to case fails with
  // ERROR_CLASS_ALREADY_EXISTS.
  if (FindLocked(t, wc.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->name = wc.lpszClassName;
  c->wc = wc;
  c->wc.lpszClassName = nullptr;  // the caller's text may not outlive the class
  c->wc.lpszMenuName = nullptr;
  c->system = system;
  ATOM atom = t.nextAtom++;
  t.classes.push_back(c);
  t.atoms[atom] = c;
  return atom;
}

}  // namespace

void RegisterSystemClass(LPCWSTR name, WNDPROC proc, int cbWndExtra) {
  WNDCLASSW wc{};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = cbWndExtra;
  wc.lpszClassName = name;
  Register(wc, true);
}

void EnsureSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // call_once registers the built-in classes exactly once, even when several threads make the
    // first call together. Every public entry point calls this before any lookup.
    RegisterSystemClass(u"#32770", DefDlgProcW, DLGWINDOWEXTRA);
    RegisterSystemClass(WC_BUTTONW, ButtonProc, sizeof(void*));
    RegisterSystemClass(WC_STATICW, StaticProc, sizeof(void*));
    RegisterSystemClass(WC_EDITW, EditProc, sizeof(void*));
    RegisterSystemClass(WC_COMBOBOXW, ComboBoxProc, sizeof(void*));
  });
}

std::shared_ptr<WndClass> FindClass(LPCWSTR name) {
  EnsureSystemClasses();
  // A null name finds nothing, though the built-in classes are still registered first.
  if (!name) return nullptr;
  ClassTable& t = Classes();
  std::lock_guard guard(t.lock);
  return FindLocked(t, name);
}

}  // namespace t65::user

using namespace t65::user;

ATOM RegisterClassW(const WNDCLASSW* lpWndClass) {
  EnsureSystemClasses();
  // Class names must be strings, since a caller-chosen atom would bypass the atom counter.
  if (!lpWndClass || !lpWndClass->lpszClassName || IS_INTRESOURCE(lpWndClass->lpszClassName) ||
      !lpWndClass->lpfnWndProc || lpWndClass->cbWndExtra < 0 || lpWndClass->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*lpWndClass, false);
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
  EnsureSystemClasses();
  ClassTable& t = Classes();
  std::lock_guard guard(t.lock);
  auto c = FindLocked(t, lpClassName);
  // Built-in classes cannot be removed, and that is reported with the same error as an unknown
  // class.
  if (!c || c->system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  std::erase(t.classes, c);
  // The class leaves both the list and the atom map.
  std::erase_if(t.atoms, [&](auto& kv) { return kv.second == c; });
  return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) {
  auto c = FindClass(lpClassName);
  if (!c || !lpWndClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *lpWndClass = c->wc;
  // The stored copy has a null class name, so the caller's own name pointer is put back.
  lpWndClass->lpszClassName = lpClassName;
  return TRUE;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  auto w = FindOrFail(hWnd);
  if (!w) return 0;
  // A missing or empty buffer fails even when the window exists.
  if (!lpClassName || nMaxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return CopyText(w->cls->name, lpClassName, nMaxCount);
}
