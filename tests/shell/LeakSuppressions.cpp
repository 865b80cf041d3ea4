// fontconfig keeps (and loses track of) a few blocks from parsing its XML
// configuration when the wait dialog first draws text; they are allocated
// once per process and are not ours; so does D-Bus, which the sound and
// display libraries bring in.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }
