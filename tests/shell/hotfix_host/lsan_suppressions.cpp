// Mono starts once and lives until the process ends; it is never torn down, so what it
// still holds at exit is not a leak of the host's. Read by the leak checker of the
// sanitizer build only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libmonosgen-2.0.so\n"; }
