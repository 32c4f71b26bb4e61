// An owning list of framework objects with verified, typed access.
#pragma once

#include <cstdint>
#include <vector>

#include "fwObject.h"
#include "fwRuntime.h"

class TfwObjectList {
public:
  TfwObjectList() = default;
  virtual ~TfwObjectList();

  TfwObjectList(const TfwObjectList &) = delete;
  TfwObjectList &operator=(const TfwObjectList &) = delete;

  // Takes ownership of Item; returns its index.
  int32_t Add(TfwObject *Item);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises EListError for an index outside 0 .. Count - 1.
  TfwObject *GetItem(int32_t Index) const;
  // Removes the item at Index from the list and destroys it.
  void Delete(int32_t Index);
  // Destroys every item, the last first.
  void Clear();

private:
  void CheckIndex(int32_t Index) const;
  std::vector<TfwObject *> FItems;
};

// The run time's checked cast: null stays null, a foreign class raises EInvalidCast.
template <typename T> T *fwCheckedCast(TfwObject *Obj) {
  if (!Obj) return nullptr;
  T *Result = dynamic_cast<T *>(Obj);
  if (!Result) throw EInvalidCast();
  return Result;
}
