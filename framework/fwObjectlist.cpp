#include "fwObjectlist.h"

#include "fwRuntime.h"

TfwObjectList::~TfwObjectList() { Clear(); }

int32_t TfwObjectList::Add(TfwObject *Item) {
  FItems.push_back(Item);
  return Count() - 1;
}

void TfwObjectList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Index);
}

TfwObject *TfwObjectList::GetItem(int32_t Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TfwObjectList::Delete(int32_t Index) {
  CheckIndex(Index);
  TfwObject *Item = FItems[static_cast<size_t>(Index)];
  FItems.erase(FItems.begin() + Index);
  delete Item;
}

void TfwObjectList::Clear() {
  // Each item leaves the list before it is destroyed, so a destructor that looks
  // at the list never sees a dangling entry.
  while (!FItems.empty()) {
    TfwObject *Item = FItems.back();
    FItems.pop_back();
    delete Item;
  }
}
