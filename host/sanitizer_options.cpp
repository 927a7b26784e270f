// What the leak checker is told about the libraries the modules bring into this process: fontconfig keeps the
// configuration it loads until the process ends (only FcFini frees it, and no module may call that while
// another may still draw text).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// The UDT library (crewlink's stream channel) is not built for ThreadSanitizer: the synchronisation inside it
// is invisible to the checker, so what its own threads do to its sockets and buffers is not reported. cairo is
// not built for it either: the two ECAM render threads share its lock-free pools of freed objects, whose
// atomics the checker cannot see (this definition replaces the drawing layer's, so it repeats that entry).
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "called_from_lib:libudt.so.0\nrace:libcairo.so\n";
}
