// The screens' test program, once for all its files: the font library keeps
// its pattern caches until the process ends, which the leak checker would
// report after every test that draws Arabic text.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
