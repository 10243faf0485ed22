#pragma once
// An object of each thread's own, made on the thread's first use and destroyed when the thread
// ends, as a `static thread_local` one is.
//
//   ComparisonPool& pool = ThreadOwned<ComparisonPool>();
//
// On Windows the object is held through a thread-specific key instead: MinGW's emulated
// thread-locals give their storage back before the destructors of the objects in it run at a
// thread's end, which then read freed memory. There the first thread's object lives until the
// process ends.

#if defined(_WIN32)
#include <pthread.h>
#endif

namespace varnelio {

template <typename T> T& ThreadOwned() {
#if defined(_WIN32)
    static const pthread_key_t key = [] {
        pthread_key_t made{};
        pthread_key_create(&made, [](void* object) { delete static_cast<T*>(object); });
        return made;
    }();
    auto* object = static_cast<T*>(pthread_getspecific(key));
    if (object == nullptr) {
        object = new T();
        pthread_setspecific(key, object);
    }
    return *object;
#else
    static thread_local T object;
    return object;
#endif
}

} // namespace varnelio
