/*
 * Splits the active document into one new document per colour channel, and combines channel
 * pictures from open documents into one new document. Every menu handler only picks a channel set
 * or a combine mode and passes it to one of two shared functions. Splitting works on the flattened
 * view, while combining takes each chosen document's active layer. Exceptions from splitting or
 * from opening the new documents end in a message box.
 */
#include "commands/channel_commands.h"

#include <exception>

#include "document/document_saving.h"
#include "document/edit_target.h"
#include "effects/channels/channel_split.h"
#include "effects/channels/combine_form.h"
#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

void SplitActiveDocument(TCommandHost& host, TChannelSet set) {
  const TWaitCursor wait;
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  try {
    // The channels of the picture the view shows: the composition of the layers.
    doc->FlattenLayers(false);
    // Must follow the flattening, as it reads the view's bitmap. The loop below pairs pictures[i]
    // with channels[i], so both lists must have the same order and length.
    const std::vector<std::unique_ptr<TBitmap32>> pictures = SplitChannels(*doc->DrawBitmap(), set);
    // Name and colour depth are taken before the loop, which no longer reads doc while it adds
    // documents. If opening one fails, nothing here removes those already opened.
    const std::string caption = doc->FileName();
    const int32_t code = doc->ColorDepthCode();
    const std::vector<TChannelSpec>& channels = ChannelsOf(set);
    for (size_t i = 0; i < channels.size(); ++i)
      host.NewPictureDocument(*pictures[i], channels[i].LayerName, caption + " " + channels[i].Suffix, code, false);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// The picture a channel document supplies: its active layer (its view without one).
const TBitmap32* ChannelPicture(const TEditTarget& doc) {
  // The layer is taken alone, without flattening. The pointer refers to the document's own bitmap,
  // so the document must stay open until the pictures are combined.
  return doc.ActiveLayer ? doc.ActiveLayer->Bitmap() : doc.DrawBitmap();
}

void CombineDocuments(TCommandHost& host, TCombineMode mode) {
  const std::vector<TEditTarget*> documents = host.Targets();
  std::vector<std::string> captions;
  // Captions follow the order of documents, so a row chosen in the form is an index into
  // documents.
  for (const TEditTarget* doc : documents) captions.push_back(doc->FileName());
  TCombineForm form(host.MainWindow());
  form.Prepare(mode, captions);
  if (host.RunDialog(form) != 1) return;
  const TWaitCursor wait;
  // The dialog is modal: the documents listed are still open.
  const std::vector<int32_t> rows = form.ChosenRows();
  std::vector<const TBitmap32*> pictures;
  for (int32_t i = 0; i < CombineInputs(mode); ++i) {
    // ChosenRows() must supply at least CombineInputs(mode) entries, as this index is not checked.
    // A row outside the list becomes a null picture.
    const int32_t row = rows[size_t(i)];
    pictures.push_back(row >= 0 && row < int32_t(documents.size()) ? ChannelPicture(*documents[size_t(row)]) : nullptr);
  }
  TBitmap32 combined;
  // The first picture is required here; a null among the others is left to CombinePictures.
  if (pictures.empty() || !pictures[0] || !CombinePictures(mode, pictures, combined)) {
    ShowAlert("Combine Color Channels", "All images used must be open and of the same size.");
    return;
  }
  try {
    // rows[0] is a valid index by now, because pictures[0] is not null. The first document gives
    // the result its caption and colour depth.
    const TEditTarget& first = *documents[size_t(rows[0])];
    host.NewPictureDocument(combined, "Combined RGB", CombinedCaption(first.FileName()), first.ColorDepthCode(), true);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

}  // namespace

void RGB1Click(TCommandHost& host) { SplitActiveDocument(host, TChannelSet::RgbColor); }
void RGBblackwhite1Click(TCommandHost& host) { SplitActiveDocument(host, TChannelSet::RgbGray); }
void CMYK1Click(TCommandHost& host) { SplitActiveDocument(host, TChannelSet::Cmyk); }
void CMYKblackwhite1Click(TCommandHost& host) { SplitActiveDocument(host, TChannelSet::Hsv); }

// The combine handlers differ only in the mode, which also decides how many pictures are gathered.
void RGB2Click(TCommandHost& host) { CombineDocuments(host, TCombineMode::Rgb); }
void CMYK2Click(TCommandHost& host) { CombineDocuments(host, TCombineMode::Cmyk); }
void HSV1Click(TCommandHost& host) { CombineDocuments(host, TCombineMode::Hsv); }

}  // namespace brm
