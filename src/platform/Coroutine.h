#pragma once

// The coroutine support types under one name. Older standard libraries (libc++ 13, which the
// WebAssembly toolchain uses) ship them only as the Coroutines TS header.
#if __has_include(<coroutine>)
#include <coroutine>
namespace platform::coroutine {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace platform::coroutine
#else
#include <experimental/coroutine>
namespace platform::coroutine {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace platform::coroutine
#endif
