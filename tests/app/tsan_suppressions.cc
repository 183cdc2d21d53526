// ThreadSanitizer sees only instrumented code. The prebuilt libraries under
// the stand-in server (cpp-httplib) and under the keychain (GLib, GIO,
// libsecret with its D-Bus thread) allocate and free across their own
// threads unseen, which shows as races inside them; they are left out of the
// reports. Our code is still checked.
extern "C" char const* __tsan_default_suppressions() {
  return "race:libglib-2.0.so\n"
         "race:libgio-2.0.so\n"
         "race:libgobject-2.0.so\n"
         "race:libsecret-1.so\n"
         "race:libcpp-httplib.so\n";
}
