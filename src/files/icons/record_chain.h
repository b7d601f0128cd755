// A doubly linked chain of records that owns them: the icon readers keep their icons this way,
// in reading order. Rec carries its own Prev and Next pointers.
#pragma once

#include <cstdint>

namespace brm {

template <typename Rec>
class TRecordChain {
 public:
  TRecordChain() = default;
  ~TRecordChain() { Clear(); }
  TRecordChain(const TRecordChain&) = delete;
  TRecordChain& operator=(const TRecordChain&) = delete;

  Rec* Head() const { return head_; }
  Rec* Tail() const { return tail_; }
  int32_t Count() const { return count_; }
  bool Empty() const { return head_ == nullptr; }

  // Appends a new record and returns it.
  Rec* Append() {
    auto* r = new Rec;
    r->Prev = tail_;
    (tail_ ? tail_->Next : head_) = r;
    tail_ = r;
    ++count_;
    return r;
  }
  // Puts a new record at the front and returns it.
  Rec* Prepend() {
    auto* r = new Rec;
    Link(r, head_);
    return r;
  }
  // Takes a record out of the chain without freeing it (the caller links it again or frees it).
  void Unlink(Rec* r) {
    (r->Prev ? r->Prev->Next : head_) = r->Next;
    (r->Next ? r->Next->Prev : tail_) = r->Prev;
    r->Prev = r->Next = nullptr;
    --count_;
  }
  // Links an unlinked record in before `before` (at the end when that is nullptr).
  void Link(Rec* r, Rec* before) {
    r->Next = before;
    r->Prev = before ? before->Prev : tail_;
    (r->Prev ? r->Prev->Next : head_) = r;
    (before ? before->Prev : tail_) = r;
    ++count_;
  }
  // The record at a position from the head (0 = head), or nullptr.
  Rec* At(int32_t position) const {
    if (position < 0) return nullptr;
    Rec* r = head_;
    while (r && position-- > 0) r = r->Next;
    return r;
  }
  // Unlinks and frees one record.
  void Remove(Rec* r) {
    if (!r) return;
    (r->Prev ? r->Prev->Next : head_) = r->Next;
    (r->Next ? r->Next->Prev : tail_) = r->Prev;
    delete r;
    --count_;
  }
  void Clear() {
    for (Rec* r = head_; r;) {
      Rec* next = r->Next;
      delete r;
      r = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
  }

 private:
  Rec* head_ = nullptr;
  Rec* tail_ = nullptr;
  int32_t count_ = 0;
};

}  // namespace brm
