// PNG documents printed as cards (see png_filter.h).
#include "apps/ipp/png_filter.h"

#include <memory>
#include <vector>

#include "apps/common/picture.h"
#include "apps/ipp/card_driver.h"

namespace t65::ipp {

bool PrintPng(pappl_job_t* job, pappl_device_t* device, void*) {
  client::Image image;
  std::string error;
  if (!client::ReadPng(papplJobGetFilename(job), image, error)) {
    // The reader names the spool file; the user knows the document.
    const size_t colon = error.find(": ");
    RefuseDocument(job, colon == std::string::npos ? "it is not a PNG image" : error.substr(colon + 2));
    return false;
  }
  // Transparent parts are the card's white.
  std::vector<unsigned char> rgb(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
    const BYTE* p = &image.pixels[i * 4];
    const unsigned a = p[3];
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<unsigned char>((p[2 - c] * a + 255 * (255 - a)) / 255);
  }
  std::unique_ptr<pappl_pr_options_t, void (*)(pappl_pr_options_t*)> options(papplJobCreatePrintOptions(job, 1, true),
                                                                             papplJobDeletePrintOptions);
  return papplJobFilterImage(job, device, options.get(), rgb.data(), static_cast<int>(image.width),
                             static_cast<int>(image.height), 3, 0, true);
}

}  // namespace t65::ipp
