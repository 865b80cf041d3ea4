// fontconfig keeps a few blocks from parsing its configuration when the first
// sprite opens the text renderer; they are allocated once per process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
