// The one seam through which the editor and the players print: the current printer's name, resolution and
// printable page, print jobs with a title, stretched pictures and lines of text, and the print and
// printer-setup dialogs. The program's printer prints through Qt Print Support; it can be told to
// write each job to a PDF file of its own instead (one file per job), as the tests do.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster/geometry.h"

namespace brm {

class TPagePrinter {
 public:
  virtual ~TPagePrinter() = default;
  virtual std::string PrinterName() const = 0;
  virtual int32_t DpiX() const = 0;
  virtual int32_t DpiY() const = 0;
  // Printable page in printer pixels.
  virtual int32_t PageWidth() const = 0;
  virtual int32_t PageHeight() const = 0;

  virtual void SetTitle(const std::string& title) = 0;
  // Starts a job; raises when it cannot be started.
  virtual void BeginDoc() = 0;
  virtual void NewPage() = 0;
  virtual void EndDoc() = 0;
  virtual bool Aborted() const = 0;

  // Draws the whole picture stretched into rect (left, top, right, bottom), a straight copy.
  virtual void StretchDraw(const TRect& rect, const QImage& picture) = 0;
  // Text in the printer's fixed-pitch font, black, without background.
  virtual void UseFixedFont() = 0;
  virtual QSize TextExtent(const std::string& text) = 0;
  virtual void TextOut(int32_t x, int32_t y, const std::string& text) = 0;

  // The standard print dialog (false on Cancel) and the printer-setup dialog.
  virtual bool ExecutePrintDialog() = 0;
  virtual void ExecuteSetupDialog() = 0;
};

// The printer the players print on (the program's Qt printer unless one is installed).
TPagePrinter& Printer();
// Installs a printer (not owned); nullptr returns to the program's own.
void SetPrinter(TPagePrinter* printer);

// The program's printer on Qt Print Support.
class TQtPagePrinter : public TPagePrinter {
 public:
  TQtPagePrinter();
  ~TQtPagePrinter() override;

  // Non-empty: every job is written to "<folder>/job<N>.pdf" (N from 1) instead of a printer.
  void SetPdfFolder(const std::string& folder);
  std::vector<std::string> PdfFiles;  // the files written so far
  // Set: the print dialog is not shown and answers this (tests); the setup dialog is skipped.
  std::optional<bool> PrintDialogAnswer;
  // Without a printer a job goes into a PDF file that the user names when the job starts; an
  // empty answer cancels the job. Set: asked instead of the save dialog, with the suggested path.
  std::function<std::string(const std::string& suggested)> ChoosePdfFile;

  std::string PrinterName() const override;
  int32_t DpiX() const override;
  int32_t DpiY() const override;
  int32_t PageWidth() const override;
  int32_t PageHeight() const override;
  void SetTitle(const std::string& title) override;
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  bool Aborted() const override;
  void StretchDraw(const TRect& rect, const QImage& picture) override;
  void UseFixedFont() override;
  QSize TextExtent(const std::string& text) override;
  void TextOut(int32_t x, int32_t y, const std::string& text) override;
  bool ExecutePrintDialog() override;
  void ExecuteSetupDialog() override;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace brm
