// The font library keeps its configuration to the end of the process, and
// image font texts reach it through the text renderer.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
