/*
 * Answers the tolerance fill's questions from the main window's live state. Nothing is kept here:
 * each call looks up the document settings or the active document again, so a changed attribute or
 * a switch of windows shows in the next answer. The merge values need the document host, while
 * colours, caption and view bitmap have a fallback for when no document is open.
 */
#include "mainwindow/main_fill_services.h"

#include "codecs/picture_params.h"
#include "document/child_form.h"
#include "mainwindow/conversion_commands.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "views/image32.h"

namespace brm {

// The image attributes live in the document settings, where the attributes dialog keeps them;
// the document host exists for as long as the services are installed.
const TDocumentSettings& TMainFillServices::Attributes() const { return form_.DocumentHost()->Settings(); }

int32_t TMainFillServices::MergePlacement() const { return Attributes().MergePlacement; }
int32_t TMainFillServices::MergeStartX() const { return Attributes().MergeStartX; }
int32_t TMainFillServices::MergeStartY() const { return Attributes().MergeStartY; }
bool TMainFillServices::MergeTint() const { return Attributes().MergeTint; }
bool TMainFillServices::MergeEmboss() const { return Attributes().MergeEmboss; }
int32_t TMainFillServices::MergeIntensity() const { return Attributes().MergeIntensity; }

bool TMainFillServices::HasActiveDocument() const { return form_.ActiveDocument() != nullptr; }

TColor TMainFillServices::LeftColor() const {
  const TChildForm* doc = form_.ActiveDocument();
  return doc ? doc->LeftColor : TSharedFillServices::LeftColor();
}

TColor TMainFillServices::RightColor() const {
  const TChildForm* doc = form_.ActiveDocument();
  return doc ? doc->RightColor : TSharedFillServices::RightColor();
}

std::string TMainFillServices::DocumentCaption() const {
  const TChildForm* doc = form_.ActiveDocument();
  return doc ? doc->FileName() : std::string();
}

TBitmap32* TMainFillServices::DocumentViewBitmap() const {
  const TChildForm* doc = form_.ActiveDocument();
  // Null without a document and also for a document whose view is missing, so a caller has to test
  // the result.
  return doc && doc->ImgView321 ? doc->ImgView321->Bitmap() : nullptr;
}

void TMainFillServices::LoadPicture(const std::string& fileName, TBitmap32& picture) const {
  TImagePackParams params;
  // The conversion turns a PaperColor of -1 into opaque white; params is filled along with the
  // picture and dropped on return.
  ReadPicture(fileName, picture, params, OpaqueOfWinColor(form_.TMainSettings::PaperColor));
}

}  // namespace brm
