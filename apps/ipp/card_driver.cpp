// The T65 as PAPPL's printer driver (see card_driver.h).
#include "apps/ipp/card_driver.h"

#include <cstring>
#include <memory>
#include <string>

#include "apps/common/printers.h"
#include "apps/ipp/printer_state.h"
#include "t65/platform.h"

namespace t65::ipp {

const char kDriverName[] = "t65";
const char kDeviceScheme[] = "t65";
const char kCardFormat[] = "application/vnd.t65-card";

namespace {

// This is the one resolution offered, both ways. For a CR-80 it gives 54.02 / 25.4 × 300 ≈ 638
// dots across and 85.94 / 25.4 × 300 ≈ 1015 down.
constexpr int kDpi = 300;
// A page larger than a card at four times the resolution each way is no card.
constexpr unsigned kMaxPageDots = 4 * 1100;

// The driver's card forms as IPP media, portrait, in hundredths of a millimetre.
struct CardMedia {
  const char* name;
  int width, length;
};
// The CR-80 row is first and serves as the default media. OptionsOf maps any size name containing
// "cr79" to the second row.
constexpr CardMedia kCards[] = {
    {"custom_cr80_54.02x85.94mm", 5402, 8594},
    {"custom_cr79_52.4x84.15mm", 5240, 8415},
};

// A job's document while its pages arrive.
struct RasterJob {
  RasterJob(const std::u16string& printer, const CardOptions& options, const std::u16string& name)
      : document(printer, options, name) {}
  CardDocument document;
  // The page being filled between StartPage and EndPage; null otherwise.
  std::unique_ptr<CardPage> page;
  // Once this is set, every later callback refuses, and EndJob only frees the job.
  bool failed = false;
};

// Returns the RasterJob that StartJob left in the job's data; null before StartJob succeeds and
// after EndJob.
RasterJob* JobOf(pappl_job_t* job) { return static_cast<RasterJob*>(papplJobGetData(job)); }

// The IPP printer's name doubles as the spooler printer's name.
std::u16string SpoolerPrinter(pappl_job_t* job) { return FromUtf8(papplPrinterGetName(papplJobGetPrinter(job))); }

// Marks the job failed, abandons the spool document and records the reason on the IPP job. It
// returns false for the callback to pass on.
bool Failed(pappl_job_t* job, RasterJob& raster, const std::string& why) {
  raster.failed = true;
  raster.document.Abandon();
  RefuseDocument(job, why);
  return false;
}

bool StartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*) {
  CardOptions card = OptionsOf(*options);
  // PAPPL's image filter sends every copy of a picture as pages of their own;
  // the copies of a raster document are the driver's to make.
  const std::string format = papplJobGetFormat(job);
  if (format == "image/png" || format == "image/jpeg") card.copies = 1;
  auto raster = std::make_unique<RasterJob>(SpoolerPrinter(job), card, FromUtf8(papplJobGetName(job)));
  std::string error;
  if (!raster->document.Start(error)) {
    // The unreleased RasterJob is destroyed on return, and its document's destructor aborts
    // whatever was started.
    papplJobSetMessage(job, "The card printer cannot take the job: %s", error.c_str());
    return false;
  }
  // Ownership passes to the job's data until EndJob takes it back.
  papplJobSetData(job, raster.release());
  return true;
}

bool StartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
  RasterJob* raster = JobOf(job);
  if (!raster || raster->failed) return false;
  const cups_page_header2_t& h = options->header;
  // Only 8-bit RGB and 8-bit grey match the raster types offered; anything else fails the job.
  const bool rgb = h.cupsBitsPerPixel == 24 && h.cupsBitsPerColor == 8;
  const bool grey = h.cupsBitsPerPixel == 8 && h.cupsBitsPerColor == 8;
  if (!rgb && !grey)
    return Failed(job, *raster, "a raster of " + std::to_string(h.cupsBitsPerPixel) + " bits per pixel");
  // For example, a 638 × 1015 page passes, and a page with 0 or 4401 dots either way is refused.
  if (h.cupsWidth == 0 || h.cupsHeight == 0 || h.cupsWidth > kMaxPageDots || h.cupsHeight > kMaxPageDots)
    return Failed(job, *raster, "a page of " + std::to_string(h.cupsWidth) + " x " + std::to_string(h.cupsHeight));
  // CardPage starts every pixel white, so rows never written stay white.
  raster->page = std::make_unique<CardPage>(static_cast<int>(h.cupsWidth), static_cast<int>(h.cupsHeight));
  return true;
}

bool WriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned y, const unsigned char* line) {
  RasterJob* raster = JobOf(job);
  if (!raster || raster->failed || !raster->page || y >= static_cast<unsigned>(raster->page->height)) return false;
  uint32_t* row = raster->page->Row(static_cast<int>(y));
  const bool grey = options->header.cupsBitsPerPixel == 8;
  for (int x = 0; x < raster->page->width; ++x) {
    // A grey line has one byte per pixel, copied to red, green and blue. An RGB line has three
    // bytes per pixel, in red, green, blue order.
    const unsigned char* p = grey ? line + x : line + 3 * x;
    const uint32_t r = p[0], g = grey ? p[0] : p[1], b = grey ? p[0] : p[2];
    // Packed as 0x00RRGGBB, which puts blue in byte 0 as CardPage expects. For example, r 0x12, g
    // 0x34, b 0x56 give 0x00123456.
    row[x] = (r << 16) | (g << 8) | b;
  }
  return true;
}

bool EndPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
  RasterJob* raster = JobOf(job);
  if (!raster || raster->failed || !raster->page) return false;
  // A cancelled job is dropped without a refusal message.
  if (papplJobIsCanceled(job)) {
    raster->failed = true;
    raster->document.Abandon();
    return false;
  }
  std::string error;
  bool ok = raster->document.AddPage(*raster->page, error);
  // The page is freed whether or not it was added.
  raster->page.reset();
  return ok || Failed(job, *raster, error);
}

bool EndJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  // The RasterJob is taken back from the job's data first, so it is freed on every path out.
  std::unique_ptr<RasterJob> raster(JobOf(job));
  papplJobSetData(job, nullptr);
  if (!raster || raster->failed) return false;
  // Cancelled while pages arrived: nothing was ended, so nothing reaches the printer.
  if (papplJobIsCanceled(job)) {
    raster->document.Abandon();
    return true;
  }
  return FinishJob(job, raster->document);
}

bool Status(pappl_printer_t* printer) {
  // Keeps PAPPL's printer state current from the spooler's printer.
  RefreshPrinterState(printer);
  return true;
}

// The spooler's printer needs no device of PAPPL's: opening one always works,
// and nothing is ever written to it.
bool DeviceOpen(pappl_device_t*, const char*, const char*) { return true; }
void DeviceClose(pappl_device_t*) {}
ssize_t DeviceRead(pappl_device_t*, void*, size_t) { return 0; }
// Claims every byte as written, so PAPPL never sees a write fail.
ssize_t DeviceWrite(pappl_device_t*, const void*, size_t bytes) { return static_cast<ssize_t>(bytes); }
pappl_preason_t DeviceStatus(pappl_device_t*) { return PAPPL_PREASON_NONE; }

}  // namespace

void AddDeviceScheme() {
  papplDeviceAddScheme(kDeviceScheme, PAPPL_DEVTYPE_CUSTOM_LOCAL, nullptr, DeviceOpen, DeviceClose, DeviceRead,
                       DeviceWrite, DeviceStatus, nullptr);
}

bool CardDriver(pappl_system_t*, const char*, const char*, const char*, pappl_pr_driver_data_t* data, ipp_t**, void*) {
  // The five raster callbacks carry each job from StartJob to EndJob.
  data->rstartjob_cb = StartJob;
  data->rstartpage_cb = StartPage;
  data->rwriteline_cb = WriteLine;
  data->rendpage_cb = EndPage;
  data->rendjob_cb = EndJob;
  data->status_cb = Status;
  data->format = kCardFormat;
  std::strncpy(data->make_and_model, "T65 Card Printer", sizeof data->make_and_model - 1);
  data->ppm = 2;
  data->ppm_color = 2;
  data->kind = PAPPL_KIND_DOCUMENT | PAPPL_KIND_PHOTO;
  data->has_supplies = true;
  data->orient_default = IPP_ORIENT_PORTRAIT;
  data->color_supported = PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR | PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = PAPPL_COLOR_MODE_COLOR;
  data->content_default = PAPPL_CONTENT_AUTO;
  data->quality_default = IPP_QUALITY_NORMAL;
  data->scaling_default = PAPPL_SCALING_AUTO;
  data->raster_types = PAPPL_PWG_RASTER_TYPE_SRGB_8 | PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  // Every job arrives as 8-bit sRGB, though StartPage also accepts grey.
  data->force_raster_type = PAPPL_PWG_RASTER_TYPE_SRGB_8;
  data->duplex = PAPPL_DUPLEX_NORMAL;
  data->sides_supported = PAPPL_SIDES_ONE_SIDED | PAPPL_SIDES_TWO_SIDED_LONG_EDGE | PAPPL_SIDES_TWO_SIDED_SHORT_EDGE;
  data->sides_default = PAPPL_SIDES_ONE_SIDED;
  data->num_resolution = 1;
  data->x_resolution[0] = data->y_resolution[0] = kDpi;
  data->x_default = data->y_default = kDpi;
  // Cards are printed edge to edge.
  data->borderless = true;
  data->left_right = data->bottom_top = 0;
  data->num_media = 0;
  // Adds each entry of kCards, so num_media ends at 2.
  for (const CardMedia& card : kCards) data->media[data->num_media++] = card.name;
  data->num_source = 1;
  data->source[0] = "main";
  data->num_type = 1;
  data->type[0] = "cardstock";
  pappl_media_col_t& media = data->media_default;
  // CR-80 is both the default media and the one media loaded.
  std::strncpy(media.size_name, kCards[0].name, sizeof media.size_name - 1);
  media.size_width = kCards[0].width;
  media.size_length = kCards[0].length;
  std::strncpy(media.source, "main", sizeof media.source - 1);
  std::strncpy(media.type, "cardstock", sizeof media.type - 1);
  data->media_ready[0] = media;
  return true;
}

CardOptions OptionsOf(const pappl_pr_options_t& options) {
  CardOptions card;
  // Long-edge and short-edge two-sided both become twoSided.
  card.twoSided = options.sides != PAPPL_SIDES_ONE_SIDED;
  // A copy count of 0 or less becomes 1.
  card.copies = options.copies > 0 ? options.copies : 1;
  // For example, "custom_cr79_52.4x84.15mm" gives cardSize 1; any other name gives 0.
  card.cardSize = std::strstr(options.media.size_name, "cr79") ? 1 : 0;
  return card;
}

void RefuseDocument(pappl_job_t* job, const std::string& why) {
  // Sets document-format-error as the job's reason, so the job shows why it was refused.
  papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
  papplJobSetMessage(job, "The document cannot be printed: %s.", why.c_str());
}

bool RefuseUnknownDocument(pappl_job_t* job, pappl_device_t*, void*) {
  // Refuses every document it is given, naming the formats that can be printed.
  RefuseDocument(job, "its content is not PDF, PNG, JPEG, PWG raster or Apple raster");
  return false;
}

// Ends the spool document, then follows the spooler's job to its end. Meanwhile the printer's
// error is mirrored on the IPP job whenever it changes.
bool FinishJob(pappl_job_t* job, CardDocument& document) {
  std::string error;
  const DWORD spooled = document.End(error);
  if (!spooled) {
    papplJobSetMessage(job, "The card printer did not take the job: %s", error.c_str());
    return false;
  }
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const std::u16string name = FromUtf8(papplPrinterGetName(printer));
  // Starts at 1 (no error), so no message is set until the first error appears. Each later change
  // sets one.
  long shown = 1;
  JobEnd end = FollowJob(
      name, spooled, [&] { return papplJobIsCanceled(job); },
      [&](DWORD) {
        // While the printer reports an error the language monitor holds the
        // job; the IPP printer and job say why.
        long code = RefreshPrinterState(printer);
        if (code == shown) return;
        shown = code;
        if (code == 1)
          papplJobSetMessage(job, "Printing.");
        else
          papplJobSetMessage(job, "%s", client::MeaningOfPrinterError(code).title.c_str());
      });
  // The state is read once more after the job leaves, so the printer shows its state after the
  // last card.
  RefreshPrinterState(printer);
  switch (end) {
    case JobEnd::kPrinted:
      return true;
    case JobEnd::kCancelled:
      // Cancelled in the spooler's queue as well as by IPP.
      if (!papplJobIsCanceled(job)) papplJobCancel(job);
      return true;
    case JobEnd::kFailed:
      break;
  }
  // Reached for a failed follow, a failed job, or one only sent to the printer.
  papplJobSetMessage(job, "The card printer did not confirm the cards.");
  return false;
}

}  // namespace t65::ipp
