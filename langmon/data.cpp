/*
 * Implements the base record: default send and read hooks, and the answer path that Deliver runs.
 * SetText copies the printer's bytes up to the first NUL, Parse does nothing here, and Format
 * turns commas into semicolons and puts each field's name before it. FindValue and GetInt then
 * read those "name=value" fields back. Each record owns the next record in its chain.
 */
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "data.h"

// Deleting the chained record runs its own destructor, so a whole chain goes with its first
// record.
CData::~CData() { delete m_pChained; }

const char* CData::Text() const { return m_Text.c_str(); }

bool CData::Prepare(LPCWSTR) {
  m_cbSent = 0;
  return true;
}

DWORD CData::Delay() { return DATA_DEFAULT_DELAY; }

void CData::ClearText() { m_Text.clear(); }

DWORD CData::WriteMode() { return DATA_WRITE_PORT; }

void CData::Sent(DWORD count) { m_cbSent = count; }

DWORD CData::ReadMode() { return DATA_READ_PORT; }

bool CData::Format() {
  for (char& c : m_Text)
    if (c == ',') c = ';';
  // A null name ends the loop. With names "A" and "B" over "1;2", the first pass gives "A=1;2" and
  // the second inserts after the ';' at 3, giving "A=1;B=2".
  for (int index = 0;; ++index) {
    const char* name = FieldName(index);
    if (!name) return true;
    if (!NameField(index, name)) return false;
  }
}

bool CData::SetText(const char* bytes, DWORD count) {
  try {
    // strnlen stops at the first NUL within count, so the text never holds a terminator. Null
    // bytes give empty text.
    m_Text.assign(bytes, bytes ? strnlen(bytes, count) : 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CData::Parse() { return true; }

const char* CData::FieldName(int) { return nullptr; }

bool CData::NameField(int index, const char* name) {
  size_t start = 0;
  for (int k = 0; k < index; ++k) {
    size_t separator = m_Text.find(';', start);
    // Naming fails when the text has fewer separators than index, or when the field after the last
    // separator is empty, as with "1;" and index 1.
    if (separator == std::string::npos || separator + 1 == m_Text.size()) return false;
    start = separator + 1;
  }
  try {
    m_Text.insert(start, std::string(name) + "=");
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CData::Deliver(const char* bytes, DWORD count) { return SetText(bytes, count) && Parse() && Format(); }

bool CData::FindValue(const char* name, std::string& value) const {
  size_t at = m_Text.find(name);
  if (at == std::string::npos) return false;
  size_t begin = at + std::strlen(name) + 1;  // the name and its '='
  if (begin > m_Text.size()) return false;
  size_t end = m_Text.find_first_of(",;", begin);
  // A value with no ',' or ';' after it, at the text's end, is not found.
  if (end == std::string::npos) return false;
  value = m_Text.substr(begin, end - begin);
  return true;
}

bool CData::GetInt(const char* name, int* value) const {
  std::string text;
  if (!FindValue(name, text)) return false;
  *value = std::atoi(text.c_str());
  return true;
}

void CData::Chain(CData* next) {
  // Chaining the record already held keeps it rather than deleting the object being stored.
  if (m_pChained != next) delete m_pChained;
  m_pChained = next;
}

bool CData::StripTag(const char* tag) {
  size_t at = m_Text.find(tag);
  if (at == std::string::npos) return false;
  // With "S Ver:1.2" and tag "Ver:", "1.2" is left.
  m_Text.erase(0, at + std::strlen(tag));
  return true;
}

// The length is given because the prefix holds a NUL; a plain literal would end after 0x1B.
std::string PrinterCommand(const char* letters) { return std::string("\x1B\x00\x02", 3) + letters; }

const BYTE* CommandBytes(const std::string& command, DWORD* count) {
  *count = static_cast<DWORD>(command.size());
  // The pointer refers into the string's buffer, so it stays valid only while that string lives
  // unchanged.
  return reinterpret_cast<const BYTE*>(command.data());
}
