// Messages between the winspool client and the spooler service.
//
// A frame is a little-endian u32 body length followed by the body. A request
// body starts with a u32 request code, a reply body with a u32 Win32 error
// code (0 = success); the fields of each request follow in the order the
// handlers read them. Strings are a u32 count of UTF-16 units (kNullString
// for a NULL pointer) and the units; byte blocks are a u32 length and bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::spooler::wire {

// Files of the service in the state directory.
constexpr const char* kSocketName = "spoold.sock";
constexpr const char* kLockName = "spoold.lock";
constexpr const char* kStoreName = "spooler.db";

// Anything longer is refused before it is read.
constexpr uint32_t kMaxFrame = 64u << 20;
constexpr uint32_t kNullString = 0xFFFFFFFFu;
// The longest a WaitForPrinterChange request waits; longer waits ask again.
constexpr uint32_t kMaxChangeWaitMs = 5000;

enum class Request : uint32_t {
  OpenPrinter = 1,
  ClosePrinter,
  AddPrinterDriver,
  AddPrinter,
  DeletePrinter,
  GetPrinter,
  SetPrinter,
  EnumPrinters,
  GetPrinterDriver,
  EnumForms,
  GetPrinterData,
  SetPrinterData,
  DeletePrinterData,
  StartDocPrinter,
  StartPagePrinter,
  EndPagePrinter,
  WritePrinter,
  EndDocPrinter,
  AbortPrinter,
  EnumJobs,
  SetJob,
  GetJob,
  WaitForPrinterChange,
};

// Appends fields to a body.
class Writer {
 public:
  explicit Writer(Request code) { U32(static_cast<uint32_t>(code)); }
  explicit Writer(DWORD error = ERROR_SUCCESS) { U32(error); }
  Writer& U32(uint32_t v);
  Writer& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Writer& Str(const std::optional<std::u16string>& s);
  Writer& Str(const WCHAR* s);  // NULL allowed
  Writer& Bytes(const void* data, size_t size);
  Writer& Bytes(const std::vector<BYTE>& data) { return Bytes(data.data(), data.size()); }
  const std::vector<BYTE>& Body() const { return body_; }

 private:
  std::vector<BYTE> body_;
};

// Reads fields from a body; any read past the end, or a count that does not
// fit what is left, marks the reader failed and yields empty values.
class Reader {
 public:
  Reader() = default;
  explicit Reader(const std::vector<BYTE>& body) : data_(body.data()), size_(body.size()) {}
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  std::optional<std::u16string> Str();
  std::vector<BYTE> Bytes();
  // A count of items that each take at least `minItemBytes` of what is left;
  // a larger one fails, so that a bad count cannot size an allocation.
  uint32_t Count(size_t minItemBytes);
  bool Ok() const { return ok_; }
  // True when every byte was read and nothing was malformed.
  bool Done() const { return ok_ && pos_ == size_; }

 private:
  const BYTE* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

enum class FrameResult { Ok, Closed, TooLarge, Failed };

// Blocking frame I/O on a stream socket. Interrupted calls are retried.
FrameResult ReadFrame(int fd, std::vector<BYTE>& body);
bool WriteFrame(int fd, const std::vector<BYTE>& body);

}  // namespace t65::spooler::wire
