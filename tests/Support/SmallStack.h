#pragma once

// Runs a piece of a test on a thread with a stack of 1 MiB, as a library
// caller's worker may have, so that work whose depth follows its input fails
// the test there instead of passing on the main thread's large stack.

#include <gtest/gtest.h>

#include <functional>
#include <pthread.h>

namespace TestSupport {

// ThreadSanitizer keeps its large per-thread state in the thread-local storage
// that glibc carves out of the thread's stack, so it gets that much more.
#ifdef __SANITIZE_THREAD__
inline constexpr std::size_t sanitizerThreadState = 8 << 20;
#else
inline constexpr std::size_t sanitizerThreadState = 0;
#endif

inline void onSmallStack(const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, (1 << 20) + sanitizerThreadState);
    pthread_t thread;
    auto body = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace TestSupport
