// fontconfig keeps (and loses track of) a few blocks from parsing its XML
// configuration when the caption first draws text; they are allocated once
// per process and are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
