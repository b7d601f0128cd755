// The layers palette's Internet panel: the split direction for the line tool, the pointer for
// moving cuts and areas, deleting the picked cut or the selected mapped areas, the areas' URL and
// its HTML file, the split-image page with its slice pictures, and the HTML editor on that page.
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalBlocker>
#include <QToolButton>
#include <cerrno>
#include <fstream>

#include "codecs/format_table.h"
#include "document/child_form.h"
#include "document/document_saving.h"
#include "document/split_page.h"
#include "document/tool_state.h"
#include "palettes/layers_form.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_paths.h"
#include "platform/file_write.h"
#include "raster/bitmap_layer.h"
#include "raster/transforms.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// Visible, taking the mouse and scaled with the view.
constexpr uint32_t kAreaLayerOptions = 0xE0000000u;

// The view layers from index 1 up that are mapped areas (objects of the Internet tab).
std::vector<TBitmapLayer*> MappedAreaLayers(TChildForm& doc) {
  std::vector<TBitmapLayer*> areas;
  TLayerCollection* layers = doc.ImgView321->Layers();
  for (int32_t i = 1; i < layers->Count(); ++i)
    if (auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i)); l && l->OwnTab == tabInternet) areas.push_back(l);
  return areas;
}

}  // namespace

bool TLayersHost::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  QStringList list;
  for (const std::string& a : arguments) list << QString::fromStdString(a);
  return QProcess::startDetached(QString::fromStdString(program), list);
}

void TLayersForm::BuildWebPanel() {
  auto button = [this](int x, const char* hint, QStyle::StandardPixmap glyph, bool checkable) {
    QToolButton* b = PanelButton(WebPanel, x, 1, 24, 24, hint, glyph);
    b->setCheckable(checkable);
    return b;
  };
  HorzBtn = button(8, "Split image horizontally", QStyle::SP_ToolBarVerticalExtensionButton, true);
  VertBtn = button(33, "Split image vertically", QStyle::SP_ToolBarHorizontalExtensionButton, true);
  SpeedButton9 = button(58, "Move/Resize objects", QStyle::SP_ArrowRight, true);
  SpeedButton16 = button(92, "Create Html Code", QStyle::SP_FileDialogDetailedView, false);
  SpeedButton17 = button(116, "Execute the HTML editor", QStyle::SP_FileDialogContentsView, false);
  SpeedButton19 = button(150, "Delete the selected Split Line or mapped object", QStyle::SP_TrashIcon, false);
  auto* group = new QButtonGroup(WebPanel);
  group->setExclusive(true);
  for (QToolButton* b : {HorzBtn, VertBtn, SpeedButton9}) group->addButton(b);
  HorzBtn->setChecked(true);
  for (int x : {86, 144}) {
    auto* bevel = new QFrame(WebPanel);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(x, 1, 2, 24);
  }
  Label12 = new QLabel("URL:", WebPanel);
  Label12->setGeometry(8, 34, 25, 14);
  Edit4 = new QLineEdit(WebPanel);
  Edit4->setGeometry(33, 30, 180, 20);
  SpeedButton23 =
      PanelButton(WebPanel, 213, 29, 24, 22, "Select html file for the mapped area", QStyle::SP_DirOpenIcon);
  ShowUrlControls(false);
  connect(HorzBtn, &QToolButton::clicked, this, [this] { HorzBtnClick(); });
  connect(VertBtn, &QToolButton::clicked, this, [this] { HorzBtnClick(); });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
  connect(SpeedButton16, &QToolButton::clicked, this, [this] { SpeedButton16Click(); });
  connect(SpeedButton17, &QToolButton::clicked, this, [this] { SpeedButton17Click(); });
  connect(SpeedButton19, &QToolButton::clicked, this, [this] { SpeedButton19Click(); });
  connect(SpeedButton23, &QToolButton::clicked, this, [this] { SpeedButton23Click(); });
  connect(Edit4, &QLineEdit::textChanged, this, [this] { Edit4Change(); });
}

void TLayersForm::ShowUrlControls(bool visible) {
  for (QWidget* w :
       {static_cast<QWidget*>(Label12), static_cast<QWidget*>(Edit4), static_cast<QWidget*>(SpeedButton23)})
    w->setVisible(visible);
}

void TLayersForm::ShowUrl(const std::string& url) {
  const QSignalBlocker quiet(Edit4);
  Edit4->setText(QString::fromStdString(url));
}

// Both split buttons: cuts are drawn with the line tool over the shown surface; the areas are
// let go so that the surface takes the mouse.
void TLayersForm::HorzBtnClick() {
  if (TChildForm* doc = Document()) {
    doc->PaintBox1->show();
    doc->PaintBox1->update();
    for (TBitmapLayer* area : MappedAreaLayers(*doc)) {
      area->SetSelected(false);
      area->SetLayerOptions(kAreaLayerOptions);
    }
    ShowUrlControls(false);
  }
  Host_->PressToolButton(tiLine);
}

void TLayersForm::SpeedButton9Click() {
  if (TChildForm* doc = Document()) {
    doc->CurrentTool = tiPointer;
    doc->ToolVariant = tiPointer;
  }
  Host_->PressToolButton(tiPointer);
}

// The selected areas go first; only without any the picked cut is removed, its two pieces and
// everything below them freed, so that their parent is one slice again.
void TLayersForm::SpeedButton19Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  bool deleted = false;
  for (;;) {
    TBitmapLayer* last = nullptr;
    for (TBitmapLayer* area : MappedAreaLayers(*doc))
      if (area->Selected()) last = area;
    if (!last) break;
    delete last;
    deleted = true;
  }
  if (deleted) {
    ShowUrlControls(false);
    doc->ImgView321->Changed();
    return;
  }
  TSliceNode* current = doc->CurrentSlice;
  if (!current || current == doc->SliceRoot.get()) return;
  TSliceNode* parent = nullptr;
  FindSliceParent(doc->SliceRoot.get(), current, parent);
  if (!parent) return;
  parent->FirstChild.reset();
  parent->SecondChild.reset();
  doc->CurrentSlice = nullptr;
  doc->PaintBox1->update();
}

// Only the Internet tab's selected areas take the typed link: a selected object of another tab
// keeps its text.
void TLayersForm::Edit4Change() {
  TChildForm* doc = Document();
  if (!doc || doc->TabIndex() != tabInternet) return;
  const std::string url = Edit4->text().toStdString();
  for (TBitmapLayer* area : MappedAreaLayers(*doc))
    if (area->Selected()) area->Text = url;
}

void TLayersForm::SpeedButton23Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  doc->InPopup = true;
  std::string chosen;
  const bool ok =
      Host_->ChooseOpenFile("Load html file...", Host_->ObjectDir(), FileFilter(TFileFilter::HtmlFileSelector),
                            FileFilter(TFileFilter::HtmlFileDialog), chosen);
  doc->InPopup = false;
  if (!ok || chosen.empty()) return;
  Host_->SetObjectDir(ExtractDir(chosen));
  Edit4->setText(QString::fromStdString(chosen));
}

void TLayersForm::SpeedButton17Click() {
  const std::string editor = Host_->HtmlEditor();
  std::vector<std::string> arguments;
  if (!HtmlFile.empty()) arguments.push_back(HtmlFile);
  if (!Host_->StartProgram(editor, arguments)) ShowAlert("Error in running", "Cannot locate " + editor);
}

void TLayersForm::SpeedButton16Click() {
  TChildForm* doc = Document();
  TSaveRequest request;
  request.InitialDir = Host_->SavingSettings().SaveImageDir;
  if (Host_->UseMVStyle()) {
    request.Title = "Save Image";
    request.Filter = FileFilter(TFileFilter::WebTableSelector);
  } else {
    request.Title = "Save Image as web table";
    request.Filter = FileFilter(TFileFilter::WebTableDialog);
  }
  if (doc) doc->InPopup = true;
  const bool ok = Host_->ChooseSaveName(request);
  if (doc) doc->InPopup = false;
  if (!ok || request.FileName.empty()) return;
  // The name chosen is that of the slice pictures; without a picture extension (none, or the page's
  // own ".html") the slices are bitmaps, so the page never points at pictures that were not written.
  std::string ext = UpperExtension(request.FileName);
  if (!IsSliceExtension(ext)) ext = FormatOf(TFormatId::Bmp).OwnExtension();
  const std::string htmlFile = ReplaceExtension(request.FileName, ".HTML");
  Host_->StoreSaveImageDir(ExtractDir(htmlFile));
  if (FileExistsAny(htmlFile) && !AskYesNo("Save", "Save " + htmlFile + "?")) return;
  HtmlFile = htmlFile;
  try {
    WriteSplitPage(doc, htmlFile, ext);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// The page goes to a new file renamed over the old one only when it and every slice picture are
// written, so a failure leaves the old page whole.
void TLayersForm::WriteSplitPage(TChildForm* doc, const std::string& htmlFile, const std::string& upperExtension) {
  const std::string folder = ExtractDir(htmlFile);
  const std::string baseName = StripExtension(FileNamePart(htmlFile));
  std::vector<TMapArea> areas;
  const TSliceNode* root = nullptr;
  if (doc) {
    areas = MapAreasOf(*doc->ImgView321->Layers());
    root = doc->SliceRoot.get();
  }
  TSaveSettings settings = Host_->SavingSettings();
  // Slice pictures of GIF are neither transparent nor interlaced.
  const TPictureFormat* format = FormatOfExtension(upperExtension);
  if (format && format->Id == TFormatId::Gif) settings.Interlace = false;
  ReplaceFileWith(htmlFile, [&](const std::string& newFile) {
    std::ofstream out(newFile, std::ios::binary | std::ios::trunc);
    if (!out) throw EInOutError("Cannot create file \"" + htmlFile + "\".", IOErrorCodeFromErrno(errno));
    TSplitPageWriter writer(out, baseName, upperExtension, areas);
    writer.SaveSlice = [&](const std::string& imageName, const TRect& part) {
      if (!doc || !doc->ActiveLayer) return;
      TBitmap32* source = doc->ActiveLayer->Bitmap();
      TBitmap32 slice;
      slice.SetSize(part.Width(), part.Height());
      slice.Clear(0xFF000000u);
      BlockTransfer(&slice, 0, 0, source, part, dmOpaque);
      const TPoint dpi = doc->RulerDpi();
      WriteDocumentPicture(JoinPath(folder, imageName), slice, doc->ColorDepthCode(), settings, dpi.X, dpi.Y, false, 0);
    };
    writer.WritePage(root);
    out.flush();
    if (!out) throw EInOutError("Cannot write file \"" + htmlFile + "\".", IOErrorCodeFromErrno(errno));
  });
}

}  // namespace brm
