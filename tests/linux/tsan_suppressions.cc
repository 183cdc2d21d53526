// ThreadSanitizer cannot see the synchronisation inside libpulse, which is
// not built with it: its shared-memory ring buffers and free lists hand
// memory between threads through atomics of their own. These entries name
// only functions inside libpulse, so races in our own code, which runs in
// libpulse's callbacks, are still reported.
extern "C" const char* __tsan_default_suppressions() {
  return "race:pa_srbchannel_read\n"
         "race:pa_srbchannel_write\n"
         "race:pa_packet_new_data\n"
         "race:pa_mutex_lock\n"
         "race:pa_flist_pop\n"
         "race:pa_flist_push\n";
}
