// AddressSanitizer defaults for every program that embeds the CLI runtime
// (ASAN_OPTIONS still overrides them):
//   detect_leaks=0                   the runtime is never shut down (it cannot be
//                                    started again in a process), so all it holds
//                                    is still allocated at exit
//   detect_stack_use_after_return=0  the collector scans native stacks for managed
//                                    references; frames moved to the sanitizer's
//                                    heap-allocated fake stacks would hide them
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=0:detect_stack_use_after_return=0"; }
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __asan_default_options() { return "detect_leaks=0:detect_stack_use_after_return=0"; }
#endif
#endif
