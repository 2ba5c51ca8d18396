// The sanitizer build's options and leak suppressions, linked into each of
// its programs (varno_sanitizer_defaults in CMakeLists.txt), so that a
// program runs the same however it is started: by scripts/test, by ctest or
// a test program pasted in the build folder, or by the end-to-end harness.
// ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS in the environment come after
// them, and win.

// The sanitizers call these hooks by their C names, which they reserve.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const char* __asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// The graphics stack's allocations that live as long as the process
// (tests/lsan.supp, whose path VARNO_LSAN_SUPPRESSIONS is).
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VARNO_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
