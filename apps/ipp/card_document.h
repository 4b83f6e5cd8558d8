// A job's pages printed as cards on a T65 printer: one GDI document drawn as
// an application draws it, then the spooler's job followed until the printer
// has the cards.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::ipp {

// One card side as an image: rows top-down, 32-bit pixels with blue, green
// and red in bytes 0..2 and byte 3 zero.
struct CardPage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  CardPage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0x00FFFFFFu) {}
  uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
};

struct CardOptions {
  bool twoSided = false;  // pages pair up as front and back
  int copies = 1;
  int cardSize = 0;  // 0 CR-80, 1 CR-79
};

// Pages past this in one job are refused, and nothing of the job is printed.
constexpr unsigned kMaxPages = 500;

// The document on the printer, opened with the printer's default settings
// and the job's options. Pages go to the spooler as they come; the spooler
// prints nothing of a document before it is ended, so a failed or abandoned
// document never reaches the printer.
class CardDocument {
 public:
  CardDocument(std::u16string printer, const CardOptions& options, std::u16string name);
  ~CardDocument();  // abandons a document that was not ended
  CardDocument(const CardDocument&) = delete;
  CardDocument& operator=(const CardDocument&) = delete;

  // False with `error` saying why; the document is then abandoned.
  bool Start(std::string& error);
  bool AddPage(const CardPage& page, std::string& error);
  // Ends the document: the spooler's job id, 0 on failure.
  DWORD End(std::string& error);
  void Abandon();
  unsigned Pages() const { return pages_; }

 private:
  bool Fail(const std::string& call, std::string& error);
  std::u16string printer_, name_;
  CardOptions options_;
  HDC dc_ = nullptr;
  DWORD job_ = 0;
  unsigned pages_ = 0;
};

// How a spooler job ended.
enum class JobEnd { kPrinted, kCancelled, kFailed };

// Follows the spooler's job until it leaves the queue. `cancelled` is asked
// whenever the job changes and at least every second: true deletes the
// spooler's job. `watch` is called as often (the printer's state is kept
// current from it).
JobEnd FollowJob(const std::u16string& printer, DWORD job, const std::function<bool()>& cancelled,
                 const std::function<void(DWORD status)>& watch);

}  // namespace t65::ipp
