// The leak checker's settings for every test program that starts the embedded
// Firebird engine inside itself (each lists this source).
//
// The engine loads ICU for its collations and keeps ICU's tables for the life
// of the process; the toolkit keeps GLib's per-thread data and fontconfig's
// cache as long, and libpq's Kerberos libraries their per-thread data. Without
// the scan of thread-local storage (below), the loader's own blocks of a
// library opened at run time read as leaked too.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libicuuc.so\nleak:libicui18n.so\nleak:_dl_map_object_deps\nleak:libglib-2.0.so\n"
           "leak:libfontconfig.so\nleak:libkrb5support.so\nleak:libgssapi_krb5.so\n";
}

// The leak checker's scan of thread-local storage stops with a fatal error of
// its own ("Tracer caught signal 11") on the engine's threads at exit, so
// these programs leave it out: memory reachable only from thread-local
// storage then counts as leaked, a stricter check.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}
