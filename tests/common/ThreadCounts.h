#pragma once
// Checks that a thread count never changes a result: the same run on one thread and on others.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/WorkerPool.h"

namespace testctx {

// Runs `trace` with the shared pool on one thread and then on each of `counts`, and expects the
// same values every time. `perFrame` values make one frame, for the message. The pool goes back
// to its default count afterwards, whatever happens.
template <class Trace>
void expectSameOnAnyThreadCount(Trace&& trace, std::initializer_list<int> counts, size_t perFrame, const std::string& what) {
    struct Restore {
        ~Restore() { engine::WorkerPool::setSharedThreads(0); }
    } restore;
    engine::WorkerPool::setSharedThreads(1);
    const std::vector<uint32_t> one = trace();
    for (int threads : counts) {
        engine::WorkerPool::setSharedThreads(threads);
        const std::vector<uint32_t> many = trace();
        ASSERT_EQ(many.size(), one.size()) << what << " on " << threads << " threads";
        const auto diff = std::mismatch(one.begin(), one.end(), many.begin());
        EXPECT_TRUE(diff.first == one.end()) << what << " on " << threads << " threads differs from one thread at frame "
                                             << static_cast<size_t>(diff.first - one.begin()) / perFrame;
    }
}

}  // namespace testctx
