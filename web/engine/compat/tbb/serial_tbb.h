#ifndef TRELOX_WEB_SERIAL_TBB_H
#define TRELOX_WEB_SERIAL_TBB_H

// The few oneTBB calls of trelox-aim's search, as plain loops, for the web
// page's engine: WebAssembly without threads runs the search on one
// thread. Only the web build puts this folder on the include path, in
// place of oneTBB's headers. The parallel loops' bodies are written to give
// the same result in any order, so the serial order gives the native
// program's numbers.

#include <cstddef>

namespace tbb {

// The loop over an index range.
//
// Given:
//   first, last  the indices first, first+1, ..., last-1
//   body         called once with each index, in increasing order
template <typename Index, typename Body>
void parallel_for(Index first, Index last, const Body &body) {
    for (Index k = first; k < last; ++k) {
        body(k);
    }
}

// Tasks that may run side by side.
//
// Given:
//   tasks  called once each, in the order given
template <typename... Tasks>
void parallel_invoke(const Tasks &...tasks) {
    (tasks(), ...);
}

// The limit on the threads: one thread has nothing to limit.
class global_control {
  public:
    enum parameter { max_allowed_parallelism, thread_stack_size };
    // Given:
    //   which  the limit named (ignored)
    //   value  its value (ignored)
    global_control(parameter which, std::size_t value) {
        (void)which;
        (void)value;
    }
};

} // namespace tbb

#endif
