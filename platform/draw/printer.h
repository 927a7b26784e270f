#pragma once
// The printer stand-in: the print dialog and a GDI printer device context whose page becomes a PDF file
// (cairo) in the printer's output folder. The host chooses what the dialog answers and where the files go.
// Units are printer pixels (text mapping mode) at the printer's resolution; text is placed GDI's way, the
// point being the top-left corner of the character cell.
#include <memory>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace draw {

enum class PrintDialogAnswer { Ok, Cancel, Fail };

struct PrinterSetup {
  bool defaultPrinterPresent = true;                 // what a request for the default printer finds
  PrintDialogAnswer dialog = PrintDialogAnswer::Ok;  // what the dialog answers when it is shown
  std::string outputFolder;                          // host path; empty: the Documents folder's "Printer"
  int dotsPerInch = 600;
  double pageWidthInch = 8.27, pageHeightInch = 11.69;  // A4
};
void SetPrinterSetup(const PrinterSetup& setup);
PrinterSetup GetPrinterSetup();
// Number of documents printed since the process started, and the file of the last one.
int PrintedDocuments();
std::string LastPrintedFile();

class PrinterDc {
 public:
  // PrintDlg with a device context returned: with returnDefault the default printer without a dialog (fails
  // when there is none), else the dialog's answer. Null when no printer was chosen.
  static std::unique_ptr<PrinterDc> Open(bool returnDefault);
  ~PrinterDc();
  PrinterDc(const PrinterDc&) = delete;
  PrinterDc& operator=(const PrinterDc&) = delete;

  bool StartDoc();
  bool StartPage();
  // CreateFont + SelectObject: the cell height in printer pixels; a family that is not installed falls
  // back to the drawing layer's stand-in face.
  void SelectFont(const std::string& family, int height, int weight);
  // GetTextMetrics' tmHeight of the selected font.
  int TextHeight() const { return fontHeight_; }
  void SetViewportOrg(int x, int y) { originX_ = x, originY_ = y; }
  // TextOutW; the text is UTF-8 here.
  void TextOut(int x, int y, const std::string& text);
  bool EndPage();
  // Closes the document: the PDF is complete in its file only now. False when it could not be written.
  bool EndDoc();
  const std::string& file() const { return file_; }

 private:
  PrinterDc() = default;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::string file_;
  double scale_ = 1;  // points per printer pixel
  int fontHeight_ = 0, originX_ = 0, originY_ = 0;
  bool pageOpen_ = false;
};

}  // namespace draw
