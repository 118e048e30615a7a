#pragma once

#include <cstdint>
#include <functional>

// Rows first..last (inclusive) worked in stripes of `stripeRows` rows by up to `threads` threads,
// the calling thread among them as thread 0: `work(thread, stripeFirst, stripeLast)` runs once
// for each stripe, on whichever thread takes it first, so that a thread the machine holds back
// leaves its share to the others. Each stripe must read nothing another stripe writes. Between
// its stripes, and while it waits for the last ones, the calling thread runs `between`; the other
// threads never do. Fewer threads work where the system starts no more.
void RunRowStripes(int32_t first, int32_t last, int32_t stripeRows, int32_t threads,
                   const std::function<void(int32_t thread, int32_t first, int32_t last)>& work,
                   const std::function<void()>& between);

// The threads the machine's processors give a large job, at least 1.
int32_t StripeThreadCount();
