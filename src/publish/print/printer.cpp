#include "publish/print/printer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/exceptions.h"

#include <cerrno>

namespace brm {

namespace {
TPagePrinter* installed = nullptr;
}  // namespace

TPagePrinter& Printer() {
  if (installed) return *installed;
  static TQtPagePrinter own;
  return own;
}

void SetPrinter(TPagePrinter* printer) { installed = printer; }

struct TQtPagePrinter::TImpl {
  QPrinter printer{QPrinter::HighResolution};
  std::unique_ptr<QPainter> painter;
  std::string pdfFolder;
  bool pageStarted = false;
  bool cancelled = false;  // the user gave no file for a job without a printer
  bool askedFile = false;  // the output file was named for this job only

  // After a job on a file named for it alone: the next job asks again.
  void ForgetAskedFile() {
    if (!askedFile) return;
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::PdfFormat);
    askedFile = false;
  }
};

TQtPagePrinter::TQtPagePrinter() : impl_(std::make_unique<TImpl>()) {}

TQtPagePrinter::~TQtPagePrinter() {
  if (impl_->painter) impl_->painter->end();
}

void TQtPagePrinter::SetPdfFolder(const std::string& folder) {
  impl_->pdfFolder = folder;
  if (!folder.empty()) impl_->printer.setOutputFormat(QPrinter::PdfFormat);
}

std::string TQtPagePrinter::PrinterName() const {
  if (!impl_->pdfFolder.empty()) return "PDF file";
  const QString name = impl_->printer.printerName();
  return name.isEmpty() ? std::string("PDF file") : name.toStdString();
}

int32_t TQtPagePrinter::DpiX() const { return impl_->printer.logicalDpiX(); }
int32_t TQtPagePrinter::DpiY() const { return impl_->printer.logicalDpiY(); }
int32_t TQtPagePrinter::PageWidth() const { return impl_->printer.width(); }
int32_t TQtPagePrinter::PageHeight() const { return impl_->printer.height(); }

void TQtPagePrinter::SetTitle(const std::string& title) { impl_->printer.setDocName(QString::fromStdString(title)); }

namespace {

// Where a job's PDF file is first offered: the job's title as a file name, in the home folder.
std::string SuggestedPdfPath(const QString& title) {
  QString base = QFileInfo(title).completeBaseName();
  if (base.isEmpty()) base = QStringLiteral("print");
  return QDir(QDir::homePath()).filePath(base + QStringLiteral(".pdf")).toStdString();
}

}  // namespace

void TQtPagePrinter::BeginDoc() {
  impl_->cancelled = false;
  if (!impl_->pdfFolder.empty()) {
    const std::string file = impl_->pdfFolder + "/job" + std::to_string(PdfFiles.size() + 1) + ".pdf";
    impl_->printer.setOutputFileName(QString::fromStdString(file));
    PdfFiles.push_back(file);
  } else if (impl_->printer.outputFormat() == QPrinter::PdfFormat && impl_->printer.outputFileName().isEmpty()) {
    // No printer and no file chosen in the print dialog: the job needs a file to go to.
    const std::string suggested = SuggestedPdfPath(impl_->printer.docName());
    QString file = ChoosePdfFile ? QString::fromStdString(ChoosePdfFile(suggested))
                                 : QFileDialog::getSaveFileName(QApplication::activeWindow(), "Print to PDF File",
                                                                QString::fromStdString(suggested),
                                                                "PDF files (*.pdf);;All files (*)");
    if (file.isEmpty()) {
      impl_->cancelled = true;
      return;
    }
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
    impl_->printer.setOutputFileName(file);
    impl_->askedFile = true;
    PdfFiles.push_back(file.toStdString());
  }
  impl_->painter = std::make_unique<QPainter>();
  // A job that cannot start (no printer, an output file that cannot be made) is a failure, not
  // an abort: it is reported instead of passing for a cancelled job.
  if (!impl_->painter->begin(&impl_->printer)) {
    impl_->painter.reset();
    impl_->ForgetAskedFile();
    throw EInOutError("The print job \"" + impl_->printer.docName().toStdString() + "\" could not be started.", EIO);
  }
}

void TQtPagePrinter::NewPage() {
  if (!Aborted()) impl_->printer.newPage();
}

void TQtPagePrinter::EndDoc() {
  if (impl_->painter && impl_->painter->isActive()) impl_->painter->end();
  impl_->painter.reset();
  impl_->ForgetAskedFile();
}

bool TQtPagePrinter::Aborted() const { return impl_->cancelled || impl_->printer.printerState() == QPrinter::Aborted; }

void TQtPagePrinter::StretchDraw(const TRect& rect, const QImage& picture) {
  if (!impl_->painter || Aborted() || picture.isNull()) return;
  impl_->painter->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), picture);
}

void TQtPagePrinter::UseFixedFont() {
  if (!impl_->painter) return;
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSize(10);
  impl_->painter->setFont(font);
  impl_->painter->setPen(Qt::black);
  impl_->painter->setBackgroundMode(Qt::TransparentMode);
}

QSize TQtPagePrinter::TextExtent(const std::string& text) {
  if (!impl_->painter) return {};
  const QFontMetrics metrics(impl_->painter->font(), &impl_->printer);
  return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

void TQtPagePrinter::TextOut(int32_t x, int32_t y, const std::string& text) {
  if (!impl_->painter || Aborted()) return;
  const QFontMetrics metrics(impl_->painter->font(), &impl_->printer);
  impl_->painter->drawText(x, y + metrics.ascent(), QString::fromStdString(text));
}

bool TQtPagePrinter::ExecutePrintDialog() {
  if (PrintDialogAnswer) return *PrintDialogAnswer;
  QPrintDialog dialog(&impl_->printer);
  return dialog.exec() == QDialog::Accepted;
}

void TQtPagePrinter::ExecuteSetupDialog() {
  if (PrintDialogAnswer) return;
  QPageSetupDialog dialog(&impl_->printer);
  dialog.exec();
}

}  // namespace brm
