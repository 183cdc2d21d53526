// Runs a loop over a range of indices in parts at the same time: the
// caller's thread and a few background threads take parts of `part` items
// in turn until none is left. Returns once every item has been done.
//
// For CPU-bound loops over large lists whose items are independent of one
// another; `work` must be safe to call from several threads at once on
// different parts. A range of at most one part runs on the caller's thread
// alone.
//
// Thread safety: may be called from any thread, a background task included.
#ifndef TULK_CORE_BASE_PARALLEL_PARTS_H_
#define TULK_CORE_BASE_PARALLEL_PARTS_H_

#include <cstddef>
#include <functional>

namespace Base {

// work(begin, end) is called for consecutive parts of [0, count).
void forEachPart(std::size_t count, std::size_t part,
                 std::function<void(std::size_t begin, std::size_t end)> const& work);

}  // namespace Base

#endif  // TULK_CORE_BASE_PARALLEL_PARTS_H_
