// ThreadSanitizer sees only instrumented code, so the synchronisation inside
// these libraries is invisible to it and it reports their internals as races:
// - GLib's and GIO's own atomics and locks (under libsecret's D-Bus worker
//   thread): their reference counts and queues. Those libraries are left out
//   of the reports.
// - Debian's prebuilt cpp-httplib under the stand-in server (its
//   function-local statics are read past the guard interceptors).
// - libpulse's shared-memory ring buffers and free lists, which hand memory
//   between threads through atomics of their own. These entries name only
//   functions inside libpulse, not the library, so races in our own code,
//   which runs in libpulse's callbacks, are still reported.
extern "C" char const* __tsan_default_suppressions() {
  return "race:libglib-2.0.so\n"
         "race:libgio-2.0.so\n"
         "race:libgobject-2.0.so\n"
         "race:libsecret-1.so\n"
         "race:libcpp-httplib.so\n"
         "race:pa_srbchannel_read\n"
         "race:pa_srbchannel_write\n"
         "race:pa_packet_new_data\n"
         "race:pa_mutex_lock\n"
         "race:pa_flist_pop\n"
         "race:pa_flist_push\n";
}
