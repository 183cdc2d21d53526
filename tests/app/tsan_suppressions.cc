// ThreadSanitizer sees only instrumented code: Debian's prebuilt
// cpp-httplib under the stand-in server reads its function-local statics
// past the guard interceptors, which shows as races between two server
// threads inside that library. It is left out of the reports; our code is
// still checked.
extern "C" char const* __tsan_default_suppressions() {
  return "race:libcpp-httplib.so\n";
}
