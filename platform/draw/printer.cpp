/*
 * Each printer context draws text through cairo into a numbered PDF of its own. The calls run
 * Open, StartDoc, StartPage, SelectFont and TextOut, EndPage, EndDoc; text outside an open page is
 * dropped, and after EndDoc the context no longer draws. The setup, the counters and the last file
 * name are shared by the process under g_mutex, while drawing with fonts takes the process font
 * lock.
 */
#include "platform/draw/printer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <mutex>

#include "platform/draw/text_format.h"
#include "platform/os/paths.h"
#include "platform/os/sync.h"

namespace draw {

namespace {

std::mutex g_mutex;
PrinterSetup g_setup;
int g_printed = 0, g_started = 0;
std::string g_lastFile;

}  // namespace

void SetPrinterSetup(const PrinterSetup& setup) {
  std::lock_guard<std::mutex> l(g_mutex);
  g_setup = setup;
}

PrinterSetup GetPrinterSetup() {
  std::lock_guard<std::mutex> l(g_mutex);
  return g_setup;
}

int PrintedDocuments() {
  std::lock_guard<std::mutex> l(g_mutex);
  return g_printed;
}

std::string LastPrintedFile() {
  std::lock_guard<std::mutex> l(g_mutex);
  return g_lastFile;
}

std::unique_ptr<PrinterDc> PrinterDc::Open(bool returnDefault) {
  // A copy, so a later SetPrinterSetup affects only contexts opened after it.
  const PrinterSetup s = GetPrinterSetup();
  if (returnDefault ? !s.defaultPrinterPresent : s.dialog != PrintDialogAnswer::Ok) return nullptr;
  std::unique_ptr<PrinterDc> dc(new PrinterDc);
  // PDF units are points, 72 to the inch. At 600 dots per inch the scale is 0.12, so 600 printer
  // pixels make 72 points.
  dc->scale_ = 72.0 / (s.dotsPerInch > 0 ? s.dotsPerInch : 600);
  const std::string folder = s.outputFolder.empty() ? os::DocumentsFolder() + "/Printer" : s.outputFolder;
  os::MakeFolders(folder);
  int n;
  {
    std::lock_guard<std::mutex> l(g_mutex);
    // Counts attempts, not finished documents, so a failed or abandoned one still uses up its
    // number.
    n = ++g_started;
  }
  char name[32];
  std::snprintf(name, sizeof name, "/print-%03d.pdf", n);
  dc->file_ = folder + name;
  dc->surface_ = cairo_pdf_surface_create(dc->file_.c_str(), s.pageWidthInch * 72, s.pageHeightInch * 72);
  if (cairo_surface_status(dc->surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
  dc->cr_ = cairo_create(dc->surface_);
  cairo_scale(dc->cr_, dc->scale_, dc->scale_);
  return dc;
}

PrinterDc::~PrinterDc() {
  std::lock_guard lock(os::ProcessFontLock());  // fonts, as in the canvas
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

bool PrinterDc::StartDoc() { return cr_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

bool PrinterDc::StartPage() {
  pageOpen_ = cr_ != nullptr;
  return pageOpen_;
}

void PrinterDc::SelectFont(const std::string& family, int height, int weight) {
  if (!cr_) return;
  // Find takes and releases its own mutex before the font lock is taken, so the two are not nested
  // here.
  const std::shared_ptr<FontFace> face = FontFace::Find(family, weight);
  std::lock_guard lock(os::ProcessFontLock());
  cairo_set_font_face(cr_, face->face());
  cairo_set_font_size(cr_, height);
  fontHeight_ = height;
}

void PrinterDc::TextOut(int x, int y, const std::string& text) {
  if (!cr_ || !pageOpen_ || text.empty()) return;
  std::lock_guard lock(os::ProcessFontLock());
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  // cairo places text by its baseline, so the ascent is added to the cell's top: y 100 with an
  // ascent of 40 draws at 140.
  cairo_move_to(cr_, originX_ + x, originY_ + y + fe.ascent);
  cairo_show_text(cr_, text.c_str());
}

bool PrinterDc::EndPage() {
  if (!cr_ || !pageOpen_) return false;
  pageOpen_ = false;
  std::lock_guard lock(os::ProcessFontLock());  // the page's fonts are emitted
  cairo_show_page(cr_);
  return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

bool PrinterDc::EndDoc() {
  if (!cr_) return false;
  std::lock_guard lock(os::ProcessFontLock());
  cairo_destroy(cr_);
  // Nulled so that the destructor does not release it again and later calls see the document as
  // closed.
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  // Read after the finish, which writes out the rest of the PDF, and before the surface is
  // released.
  const bool ok = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (ok) {
    std::lock_guard<std::mutex> l(g_mutex);
    ++g_printed;
    g_lastFile = file_;
  }
  return ok;
}

}  // namespace draw
