// ThreadSanitizer defaults for every program with the engine (TSAN_OPTIONS'
// suppressions= adds to them). Software GL's rasterizer threads signal their
// fences in ways the sanitizer cannot follow in a driver built without it, so
// it reports the driver freeing a fence that one of its own threads last
// touched. The suppression also hides a race whose stack passes through the
// driver; races among our own threads elsewhere still show.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\n"; }
#endif
