// The live objects of one kind, so that a handle coming back from a caller
// is used only while the object it names exists.
#pragma once
#include <mutex>
#include <set>

namespace t65::gdi {

template <class T>
class LiveSet {
 public:
  void Add(T* p) {
    std::lock_guard guard(lock_);
    set_.insert(p);
  }
  // False when p was not live.
  bool Remove(T* p) {
    std::lock_guard guard(lock_);
    return p && set_.erase(p) != 0;
  }
  bool Contains(const T* p) const {
    std::lock_guard guard(lock_);
    return p && set_.count(const_cast<T*>(p)) != 0;
  }

 private:
  mutable std::mutex lock_;
  std::set<T*> set_;
};

}  // namespace t65::gdi
