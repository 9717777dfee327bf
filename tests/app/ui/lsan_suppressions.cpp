// Leaks LeakSanitizer reports in the window tests that belong to system libraries, not to this
// program: fontconfig keeps its configuration and font caches until the process ends (Qt never
// calls FcFini). Only third-party libraries are listed here.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
