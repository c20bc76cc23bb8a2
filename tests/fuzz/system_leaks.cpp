// Leaks of system libraries that LeakSanitizer would lay at the door of the input that first
// draws text: fontconfig keeps its first configuration unreachable for the process's life.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
