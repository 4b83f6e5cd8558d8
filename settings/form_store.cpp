/*
 * Keeps card forms in the printer's printer data as pairs of values, a DWORD size and the binary
 * data it describes, named per StoreEntry. Reads fetch the size first and then exactly that many
 * data bytes, retrying GetPrinterDataW on failure. A form blob holds n StoredForm records followed
 * by n 64-byte names, with n kept in a separate count entry. GetFormList turns stored forms,
 * spooler forms or both into one LocalAlloc block of FORM_INFO_1W records, and WriteInitialForms
 * seeds both form sets from module resources.
 */
#include "settings/form_store.h"

#include <cstring>
#include <vector>

#include "settings/fields.h"
#include "win/kernel.h"
#include "win/registry.h"

namespace t65::settings {

namespace {

struct EntryNames {
  const char16_t* size;
  const char16_t* data;
};
// Indexed by StoreEntry value, so the row order must match the enum; kEntryCount bounds every
// entry check below.
constexpr EntryNames kEntries[] = {
    {u"UnknownSize", u"UnknownData"},
    {u"FormsSize", u"FormsData"},
    {u"FormsCountSize", u"FormsCountData"},
    {u"AltFormsSize", u"AltFormsData"},
    {u"AltFormsCountSize", u"AltFormsCountData"},
    {u"CartridgeSize", u"CartridgeData"},
    {u"SmartPath1Size", u"SmartPath1Data"},
    {u"SmartPath2Size", u"SmartPath2Data"},
};
constexpr DWORD kEntryCount = sizeof kEntries / sizeof kEntries[0];

constexpr int kReadTries = 10;
constexpr DWORD kReadPauseMs = 100;

LPWSTR Name(const char16_t* s) { return const_cast<LPWSTR>(s); }

// The spooler may be briefly unavailable while a printer is being set up.
DWORD ReadValueWithRetry(HANDLE hPrinter, const char16_t* name, LPBYTE buffer, DWORD size, DWORD* needed) {
  DWORD rc = ERROR_SUCCESS;
  for (int i = 0; i < kReadTries; ++i) {
    DWORD type = 0;
    rc = GetPrinterDataW(hPrinter, Name(name), &type, buffer, size, needed);
    if (rc == ERROR_SUCCESS) return rc;
    Sleep(kReadPauseMs);
  }
  return rc;
}

struct Form {
  StoredForm rec;
  WCHAR name[32];
};

// Reads the forms of a (blob, count) entry pair.
bool ReadForms(HANDLE hPrinter, DWORD blobEntry, DWORD countEntry, std::vector<Form>& out) {
  DWORD count = 0, needed = 0;
  // The count is read into a DWORD, so a stored count entry larger than 4 bytes fails with
  // ERROR_INSUFFICIENT_BUFFER.
  if (!ReadStoreEntry(hPrinter, countEntry, reinterpret_cast<LPBYTE>(&count), sizeof count, &needed)) return false;
  DWORD size = 0;
  if (!ReadStoreSize(hPrinter, blobEntry, &size)) return false;
  const size_t perForm = sizeof(StoredForm) + kStoredNameBytes;
  // Dividing instead of multiplying keeps a huge count from overflowing. For example, a 192-byte
  // blob holds at most 192 / 96 = 2 forms.
  if (count > size / perForm) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  std::vector<BYTE> blob(size);
  if (!ReadStoreEntry(hPrinter, blobEntry, blob.data(), size, &needed)) return false;
  out.resize(count);
  for (DWORD i = 0; i < count; ++i) {
    std::memcpy(&out[i].rec, blob.data() + i * sizeof(StoredForm), sizeof(StoredForm));
    // Names start after all the records, at count * 32, and are 64 bytes each. The last unit is
    // forced to 0 so a name that fills all 32 units still ends.
    std::memcpy(out[i].name, blob.data() + count * sizeof(StoredForm) + i * kStoredNameBytes, kStoredNameBytes);
    out[i].name[31] = 0;
  }
  return true;
}

bool ReadSpoolerForms(HANDLE hPrinter, std::vector<Form>& out) {
  DWORD needed = 0, returned = 0;
  // The first call passes no buffer only to learn the size needed; ERROR_INSUFFICIENT_BUFFER is
  // the expected failure.
  if (!EnumFormsW(hPrinter, 1, nullptr, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return false;
  // At least one byte is allocated so the buffer has a real pointer even when the spooler reports
  // no forms.
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (!EnumFormsW(hPrinter, 1, buffer.data(), needed, &needed, &returned)) return false;
  auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    Form f{};
    const FORM_INFO_1W& src = forms[i];
    f.rec = {src.Flags,
             0,
             src.Size.cx,
             src.Size.cy,
             src.ImageableArea.left,
             src.ImageableArea.top,
             src.ImageableArea.right,
             src.ImageableArea.bottom};
    // NameSlot stays 0 in the record; the name is copied separately, truncated by lstrcpynW to 31
    // units plus a terminator.
    if (src.pName) lstrcpynW(f.name, src.pName, 32);
    out.push_back(f);
  }
  return true;
}

}  // namespace

BOOL ReadStoreSize(HANDLE hPrinter, DWORD entry, DWORD* size) {
  if (entry >= kEntryCount || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD value = 0, needed = 0;
  DWORD rc =
      ReadValueWithRetry(hPrinter, kEntries[entry].size, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
  if (rc != ERROR_SUCCESS) {
    SetLastError(rc);
    return FALSE;
  }
  *size = value;
  return TRUE;
}

BOOL ReadStoreEntry(HANDLE hPrinter, DWORD entry, LPBYTE buffer, DWORD size, DWORD* needed) {
  if (entry >= kEntryCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD stored = 0;
  if (!ReadStoreSize(hPrinter, entry, &stored)) return FALSE;
  // needed receives the stored size even when the buffer is missing or too small, so a caller can
  // allocate and call again.
  if (needed) *needed = stored;
  if (!buffer || size < stored) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  DWORD got = 0;
  // Only the stored number of bytes is requested, even if the caller's buffer is larger.
  DWORD rc = ReadValueWithRetry(hPrinter, kEntries[entry].data, buffer, stored, &got);
  if (rc != ERROR_SUCCESS) {
    SetLastError(rc);
    return FALSE;
  }
  return TRUE;
}

BOOL WriteStoreEntry(HANDLE hPrinter, DWORD entry, const BYTE* data, DWORD size) {
  if (entry >= kEntryCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The size value is written before the data, so if the data write fails the stored size may no
  // longer match the stored data.
  DWORD rc =
      SetPrinterDataW(hPrinter, Name(kEntries[entry].size), REG_DWORD, reinterpret_cast<LPBYTE>(&size), sizeof size);
  if (rc == ERROR_SUCCESS)
    rc = SetPrinterDataW(hPrinter, Name(kEntries[entry].data), REG_BINARY, const_cast<LPBYTE>(data), size);
  if (rc != ERROR_SUCCESS) {
    SetLastError(rc);
    return FALSE;
  }
  return TRUE;
}

FORM_INFO_1W* GetFormList(HANDLE hPrinter, FormList list, DWORD* count) {
  std::vector<Form> forms;
  bool ok = true;
  // Driver and Combined read the driver forms, and Combined then appends the spooler forms after
  // them. Alternate reads only the alternate set, and Spooler reads only the spooler's forms.
  if (list == FormList::Driver || list == FormList::Combined)
    ok = ReadForms(hPrinter, kStoreForms, kStoreFormsCount, forms);
  if (ok && list == FormList::Alternate) ok = ReadForms(hPrinter, kStoreAltForms, kStoreAltFormsCount, forms);
  if (ok && (list == FormList::Spooler || list == FormList::Combined)) ok = ReadSpoolerForms(hPrinter, forms);
  if (!ok) return nullptr;

  const size_t n = forms.size();
  // LPTR zero-fills the block, and the +1 keeps the allocation nonzero for an empty list. The
  // names follow the n records at 32 units each, and each record's pName points into that tail, so
  // one LocalFree releases everything.
  auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, n * (sizeof(FORM_INFO_1W) + sizeof(Form::name)) + 1));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* infos = reinterpret_cast<FORM_INFO_1W*>(block);
  auto* names = reinterpret_cast<WCHAR*>(block + n * sizeof(FORM_INFO_1W));
  for (size_t i = 0; i < n; ++i) {
    const StoredForm& r = forms[i].rec;
    WCHAR* name = names + i * 32;
    std::memcpy(name, forms[i].name, sizeof(Form::name));
    infos[i] = {r.Flags, name, {r.cx, r.cy}, {r.left, r.top, r.right, r.bottom}};
  }
  if (count) *count = static_cast<DWORD>(n);
  return infos;
}

BOOL WriteInitialForms(HANDLE hPrinter) {
  constexpr int kFormNameIds[] = {1216, 1217};
  constexpr int kFormResources[] = {3000, 3001};  // forms, alternate forms
  constexpr DWORD kForms = 2;
  HMODULE module = SettingsModule();

  WCHAR names[kForms][32] = {};
  for (DWORD i = 0; i < kForms; ++i)
    if (LoadStringW(module, kFormNameIds[i], names[i], 32) <= 0) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return FALSE;
    }

  const DWORD entries[][2] = {{kStoreForms, kStoreFormsCount}, {kStoreAltForms, kStoreAltFormsCount}};
  for (int set = 0; set < 2; ++set) {
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(kFormResources[set]), RT_RCDATA);
    const void* values = res ? LockResource(LoadResource(module, res)) : nullptr;
    // Each resource must hold at least two forms of six LONGs, read in order as cx, cy, left, top,
    // right, bottom.
    if (!values || SizeofResource(module, res) < kForms * 6 * sizeof(LONG)) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return FALSE;
    }
    // Uses the layout ReadForms expects: two 32-byte records, then two 64-byte names.
    BYTE blob[kForms * (sizeof(StoredForm) + kStoredNameBytes)] = {};
    for (DWORD i = 0; i < kForms; ++i) {
      LONG v[6];
      std::memcpy(v, static_cast<const BYTE*>(values) + i * sizeof v, sizeof v);
      StoredForm rec{FORM_PRINTER, 0, v[0], v[1], v[2], v[3], v[4], v[5]};
      std::memcpy(blob + i * sizeof rec, &rec, sizeof rec);
      std::memcpy(blob + kForms * sizeof rec + i * kStoredNameBytes, names[i], kStoredNameBytes);
    }
    DWORD count = kForms;
    // The blob is written before its count, and a failure returns at once, so the first set may
    // already be stored when the second set fails.
    if (!WriteStoreEntry(hPrinter, entries[set][0], blob, sizeof blob) ||
        !WriteStoreEntry(hPrinter, entries[set][1], reinterpret_cast<const BYTE*>(&count), sizeof count))
      return FALSE;
  }
  return TRUE;
}

// Unlike the data reads, ERROR_INSUFFICIENT_BUFFER returns at once, because a retry cannot help
// and needed already holds the size. Other errors are retried up to 10 times, and the last one is
// set as the last error.
BOOL GetPrinterInfoWithRetry(HANDLE hPrinter, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed) {
  DWORD error = ERROR_SUCCESS;
  for (int i = 0; i < kReadTries; ++i) {
    if (GetPrinterW(hPrinter, level, buffer, size, needed)) return TRUE;
    error = GetLastError();
    if (error == ERROR_INSUFFICIENT_BUFFER) return FALSE;
    Sleep(kReadPauseMs);
  }
  SetLastError(error);
  return FALSE;
}

}  // namespace t65::settings
