// ThreadSanitizer sees only instrumented code: GLib's and GIO's own atomics
// and locks (under libsecret's D-Bus worker thread) are invisible to it, so
// it reports their reference counts and queues as races. Those libraries are
// left out of the reports; our code is still checked.
extern "C" char const* __tsan_default_suppressions() {
  return "race:libglib-2.0.so\n"
         "race:libgio-2.0.so\n"
         "race:libgobject-2.0.so\n"
         "race:libsecret-1.so\n";
}
