# The memory one compiler is given in a sanitized build, in MiB: the one
# figure that both the build (a unity tree's job pool, the top
# CMakeLists.txt) and scripts/test (how many compilers it starts) read.
# Measured with /usr/bin/time -v (its peak resident size) on the sanitized
# unity tree: the heaviest compiles are the test batches of the stock library
# (up to 2,197 MiB), the documents' (2,050) and the orders' (1,986). The
# records' tests are compiled apart (cmake/UnityApart.cmake: the stock and
# agenda records' took their batches to 3,354 and 3,208 MiB; the accounting
# records' row test took 2,166 MiB alone before it was split). A precompiled
# header takes at most 1.6 GB (corebook_screens_tests'). Most take far less,
# so ten compilers fit in the 22.5 GB a 24 GB machine has free. scripts/test
# reads the number on the set() line below.
set(KV_COMPILE_MEMORY_MIB 2200)
