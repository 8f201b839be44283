// Makes one allocation of this test program fail as it would when memory is
// short: the next one of exactly the given size on the calling thread throws
// std::bad_alloc. The program's operator new and delete stand on malloc and
// free for this; under a sanitizer, which brings its own, nothing fails.
#pragma once

#include <cstddef>

namespace cliptest {

// Whether FailNextAllocationOf can work in this build.
bool AllocationsCanFail();
void FailNextAllocationOf(std::size_t bytes);

}  // namespace cliptest
