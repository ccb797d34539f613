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

// Runs `trace(pool)` with a pool of one thread and then of each of `counts`, and expects the
// same values every time. `perFrame` values make one frame, for the message.
template <class Trace>
void expectSameOnAnyThreadCount(Trace&& trace, std::initializer_list<int> counts, size_t perFrame, const std::string& what) {
    engine::WorkerPool single(1);
    const std::vector<uint32_t> one = trace(single);
    for (int threads : counts) {
        engine::WorkerPool pool(threads);
        const std::vector<uint32_t> many = trace(pool);
        ASSERT_EQ(many.size(), one.size()) << what << " on " << threads << " threads";
        const auto diff = std::mismatch(one.begin(), one.end(), many.begin());
        EXPECT_TRUE(diff.first == one.end()) << what << " on " << threads << " threads differs from one thread at frame "
                                             << static_cast<size_t>(diff.first - one.begin()) / perFrame;
    }
}

}  // namespace testctx
