// A list of bitmaps kept as a collection of items.
#include "views/image32.h"
#include "views/views_internal.h"

namespace brm {

using namespace views_detail;

// ---------------------------------------------------------------- TBitmap32List

int32_t TBitmap32Item::Index() const {
  if (!Collection_) return -1;
  // The search compares addresses, so the answer follows every Delete that shifts the items; its
  // cost grows with the length of the list.
  for (int32_t i = 0; i < Collection_->Count(); ++i)
    if (Collection_->Items_[size_t(i)].get() == this) return i;
  return -1;
}

TBitmap32Item* TBitmap32Collection::Add() {
  Items_.push_back(std::make_unique<TBitmap32Item>(this));
  return Items_.back().get();
}

TBitmap32Item* TBitmap32Collection::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return Items_[size_t(index)].get();
}

void TBitmap32Collection::Delete(int32_t index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  // The vector holds pointers, so the items behind the gap drop one index but keep their
  // addresses.
  Items_.erase(Items_.begin() + index);
}

void TBitmap32Collection::Assign(const TBitmap32Collection& source) {
  if (&source == this) return;
  // Copies are gathered aside first: an exception while copying leaves the present items as they
  // were. After the swap the old items die with this local vector.
  std::vector<std::unique_ptr<TBitmap32Item>> items;
  for (const auto& src : source.Items_) {
    auto item = std::make_unique<TBitmap32Item>(this);
    item->SetBitmap(src->Bitmap());
    item->Tag = src->Tag;
    items.push_back(std::move(item));
  }
  Items_.swap(items);
}

}  // namespace brm
