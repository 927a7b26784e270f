#pragma once
// cList: the module's growable list. The list object is one pointer to a heap holder of a contiguous array,
// so that records holding lists keep a small fixed size and can be copied field by field while their owners
// copy the lists item by item.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class cList {
 public:
  cList() : items_(new (std::nothrow) std::vector<T>()) {}
  ~cList() { delete items_; }
  cList(const cList&) = delete;
  cList& operator=(const cList&) = delete;
  cList(cList&& other) noexcept : items_(std::exchange(other.items_, nullptr)) {}
  cList& operator=(cList&& other) noexcept {
    if (this != &other) {
      delete items_;
      items_ = std::exchange(other.items_, nullptr);
    }
    return *this;
  }

  int Count() const { return items_ ? static_cast<int>(items_->size()) : 0; }

  // A list of pointers gives the stored pointer; any other list the item's address. 0 <= index < Count.
  auto At(int index) const {
    if constexpr (std::is_pointer_v<T>)
      return (*items_)[static_cast<size_t>(index)];
    else
      return &(*items_)[static_cast<size_t>(index)];
  }

  // The address of the last item; Count > 0.
  T* Last() const { return &items_->back(); }

  void Add(const T& item) {
    if (items_) items_->push_back(item);
  }

  // Inserts before index (0 <= index <= Count); later items move up.
  void InsertAt(const T& item, int index) {
    if (items_) items_->insert(items_->begin() + index, item);
  }

  // Later items move down; a removed pointer's pointee is not freed.
  void RemoveAt(int index) {
    if (items_) items_->erase(items_->begin() + index);
  }

  void Clear() {
    if (items_) items_->clear();
  }

  // For lists of owned pointers: deletes every pointee in order and empties the list.
  void DeleteAll() {
    static_assert(std::is_pointer_v<T>, "DeleteAll is for lists of owned pointers");
    if (!items_) return;
    for (T p : *items_) delete p;
    items_->clear();
    items_->shrink_to_fit();
  }

  // Iteration for code of our own (range-for over the items).
  T* begin() const { return items_ ? items_->data() : nullptr; }
  T* end() const { return items_ ? items_->data() + items_->size() : nullptr; }

 private:
  std::vector<T>* items_;
};
