// PDF documents printed as cards (see pdf_filter.h).
#include "apps/ipp/pdf_filter.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "apps/ipp/card_driver.h"
#include "t65/platform.h"

namespace t65::ipp {

namespace {

// The page drawn onto a card of `width` x `height` pixels: turned a quarter
// for a landscape job (or a landscape page when the job does not say),
// fitted and centred on white.
bool DrawPage(const poppler::page& page, ipp_orient_t orientation, CardPage& card) {
  // The page size is in points. For a page turned a quarter, width and height are swapped so that
  // they describe the page as shown upright.
  const poppler::rectf box = page.page_rect();
  double w = box.width(), h = box.height();
  const poppler::page::orientation_enum turned = page.orientation();
  if (turned == poppler::page::landscape || turned == poppler::page::seascape) std::swap(w, h);
  // A page with no area cannot be fitted, and the caller refuses the document.
  if (w <= 0 || h <= 0) return false;
  // The job's orientation decides. When the job gives none, the page's own shape decides: an 842 x
  // 595 page becomes landscape.
  const bool landscape = orientation == IPP_ORIENT_LANDSCAPE || orientation == IPP_ORIENT_REVERSE_LANDSCAPE ||
                         (orientation == IPP_ORIENT_NONE && w > h);
  poppler::rotation_enum rotate = poppler::rotate_0;
  if (landscape) {
    // A landscape page is turned 270 degrees, a reverse-landscape one 90. The turned page's width
    // is its former height, hence the swap.
    rotate = orientation == IPP_ORIENT_REVERSE_LANDSCAPE ? poppler::rotate_90 : poppler::rotate_270;
    std::swap(w, h);
  }
  // Fits the whole page. For a 612 x 792 page on a 600 x 960 card, scale = min(0.98, 1.21) = 0.98,
  // so poppler renders at 70.6 DPI, giving about 600 x 776 pixels.
  const double scale = std::min(card.width / w, card.height / h);
  poppler::page_renderer renderer;
  renderer.set_paper_color(0xFFFFFFFF);
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);
  // The -1 arguments render the whole page.
  const poppler::image image = renderer.render_page(&page, 72 * scale, 72 * scale, -1, -1, -1, -1, rotate);
  // Rows are read below as 32-bit words, so only ARGB32 images are accepted.
  if (!image.is_valid() || image.format() != poppler::image::format_argb32) return false;
  // Clamped so that a rendered image one pixel over the card never writes past a row.
  const int iw = std::min(image.width(), card.width), ih = std::min(image.height(), card.height);
  // Centres the image: 776 rows on a 960-row card give top = 92.
  const int left = (card.width - iw) / 2, top = (card.height - ih) / 2;
  for (int y = 0; y < ih; ++y) {
    const auto* from =
        reinterpret_cast<const uint32_t*>(image.const_data() + static_cast<size_t>(y) * image.bytes_per_row());
    uint32_t* to = card.Row(top + y) + left;
    // The mask clears the top (alpha) byte and keeps the colour. The white paper colour has
    // already been rendered under the page.
    for (int x = 0; x < iw; ++x) to[x] = from[x] & 0x00FFFFFFu;
  }
  return true;
}

// Swallows poppler's debug and error messages.
void Quiet(const std::string&, void*) {}

}  // namespace

bool PrintPdf(pappl_job_t* job, pappl_device_t*, void*) {
  // Installed before loading, so messages from loading a damaged file are swallowed too.
  poppler::set_debug_error_function(Quiet, nullptr);
  std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(papplJobGetFilename(job)));
  if (!pdf) return RefuseDocument(job, "it is not a PDF document"), false;
  if (pdf->is_locked()) return RefuseDocument(job, "the PDF document needs a password"), false;
  const int pages = pdf->pages();
  if (pages <= 0) return RefuseDocument(job, "the PDF document has no pages"), false;
  if (static_cast<unsigned>(pages) > kMaxPages)
    return RefuseDocument(job, "more than " + std::to_string(kMaxPages) + " pages"), false;

  std::unique_ptr<pappl_pr_options_t, void (*)(pappl_pr_options_t*)> options(
      papplJobCreatePrintOptions(job, static_cast<unsigned>(pages), true), papplJobDeletePrintOptions);
  const int width = static_cast<int>(options->header.cupsWidth), height = static_cast<int>(options->header.cupsHeight);
  // A first page of 0 counts as 1, and a last page of 0 means the document's last. For 3 pages and
  // last_page 5, pages 1 to 3 are printed. When first exceeds last, no page is added.
  const unsigned first = std::max(options->first_page, 1u);
  const unsigned last = std::min(options->last_page ? options->last_page : pages, static_cast<unsigned>(pages));
  CardDocument document(FromUtf8(papplPrinterGetName(papplJobGetPrinter(job))), OptionsOf(*options),
                        FromUtf8(papplJobGetName(job)));
  std::string error;
  // The job fails with this message, not a refusal, because the document itself is not at fault.
  if (!document.Start(error)) {
    papplJobSetMessage(job, "The card printer cannot take the job: %s", error.c_str());
    return false;
  }
  for (unsigned n = first; n <= last; ++n) {
    // Returns without FinishJob, so the started document is never ended.
    if (papplJobIsCanceled(job)) return true;  // the document is abandoned: nothing printed
    std::unique_ptr<poppler::page> page(pdf->create_page(static_cast<int>(n - 1)));
    CardPage card(width, height);
    if (!page || !DrawPage(*page, options->orientation_requested, card))
      return RefuseDocument(job, "page " + std::to_string(n) + " cannot be drawn"), false;
    if (!document.AddPage(card, error)) return RefuseDocument(job, error), false;
  }
  // PAPPL counts the pages of the raster it draws itself, not those of a filter.
  papplJobSetImpressions(job, static_cast<int>(document.Pages()));
  // Completed impressions are set only once the printer has the cards.
  if (!FinishJob(job, document)) return false;
  papplJobSetImpressionsCompleted(job, static_cast<int>(document.Pages()));
  return true;
}

}  // namespace t65::ipp
