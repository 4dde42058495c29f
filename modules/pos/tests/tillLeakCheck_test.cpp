// The till's tests start the embedded Firebird engine inside the program (its
// database tests), so they take the leak checker's settings every such
// program takes: without them the checker's scan of thread-local storage
// stops at exit on the engine's threads ("Tracer caught signal 11") in some
// runs, after every test passed.
#include "base/db/tests/firebird/kvcFBLeakCheck.cpp"
