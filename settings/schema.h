// The settings schema: one row per field of the settings record with its
// name, place, type, the values a merge takes from a caller, its default,
// and the names of its choices and flag bits. Defaults, merge, the record
// listing, the pages and the XML interface all read these rows.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "settings/record.h"

namespace t65::settings {

// The block a row's offset counts from.
enum class Block : BYTE { Public, Private };

enum class FieldType : BYTE { I16, U16, I32, U32, Text, Bytes };

// What a merge takes from a caller's record.
enum class Taken : BYTE {
  Never,      // kept by the driver, or written by it
  Whole,      // any value
  Range,      // each element within lo..hi, or equal to `also`
  TrackWord,  // a magnetic track word with exactly one allowed bit in each group
  Areas,      // whole rectangles: left, right within 0..hi and top, bottom within 0..alongHi
  SizePair,   // with the next row, also SizePair: both within their ranges, or both 0 to clear
  String,     // a non-empty string whose NUL lies within its units
  Paper,      // settled by the paper selection and form validation
  Signature,  // the caller's block must carry it
};

struct Choice {
  LONG value;
  const char* name;
};

// A bit or a field of bits of a flag word. `choices` name the values of a
// field (already shifted into place).
struct FlagBit {
  DWORD mask;
  const char* name;  // dotted, as the field names; null where the bit has no name of its own
  const char* meaning;
  std::span<const Choice> choices = {};
};

struct FieldSpec {
  const char* name;  // "DEVICE.Ribbon", "LAMINATION.DwellTime2"; public fields by their DEVMODEW names
  Block block;
  WORD offset;  // bytes from the start of the block
  BYTE width;   // bytes of one element
  BYTE count;   // elements
  FieldType type;
  Taken taken;
  LONG lo = 0;
  LONG hi = 0;
  bool hasAlso = false;
  LONG also = 0;     // one more accepted value outside lo..hi (the "built-in" or "ribbon default" value)
  LONG alongHi = 0;  // Areas: the bound of top and bottom
  WORD since = 0;    // private: the driver version whose records carry the field
  DWORD dmBit = 0;   // public: the dmFields bit both records must carry
  std::span<const LONG> defaults = {};  // one value for every element, or one per element; none: 0
  std::span<const Choice> choices = {};
  std::span<const FlagBit> bits = {};
  const char* unit = nullptr;

  DWORD Bytes() const { return DWORD{width} * count; }
  LONG Default(int element) const;
  bool Accepts(int64_t value) const;  // for Range rows
};

// Private-block groups: a caller's group is read only when its record is of
// at least this driver version and carries at least this many private bytes.
struct RecordVersion {
  WORD version;
  WORD privateBytes;
};
std::span<const RecordVersion> RecordVersions();

// Every row, in record order: the public fields, then the private block.
std::span<const FieldSpec> Schema();
// The row of a dotted name; null when there is none.
const FieldSpec* FindField(std::string_view name);
// The row and bit of a named flag bit ("DEVICE.RotateFront"); null when none.
const FlagBit* FindFlagBit(std::string_view name, const FieldSpec** word = nullptr);

// Element `i` of a field of a block (the DEVMODEW or the PrivateDevmode);
// not for Text or Bytes rows.
int64_t ReadElement(const void* block, const FieldSpec& f, int i);
void WriteElement(void* block, const FieldSpec& f, int i, int64_t value);
const void* BlockOf(const SettingsRecord& r, const FieldSpec& f);
void* BlockOf(SettingsRecord& r, const FieldSpec& f);

// The name of a value among a row's choices; null when it is none of them.
const char* ChoiceName(std::span<const Choice> choices, LONG value);

}  // namespace t65::settings
