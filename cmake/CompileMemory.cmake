# The memory one compiler is given in a sanitized build, in MiB: the one
# figure that both the build (a unity tree's job pool, the top
# CMakeLists.txt) and scripts/test (how many compilers it starts) read.
# Measured with /usr/bin/time -v (its peak resident size) on the sanitized
# unity tree: the heaviest compiles are the test batches of the stock library
# (up to 2,197 MiB) and of the accounting plug-in (1,910 MiB); the parts of
# the records' tests are compiled apart (cmake/UnityApart.cmake: the stock
# records' took its batch to 3,354 MiB, the accounting records' row test took
# 2,166 MiB alone before it was split), a precompiled header at most 1.6 GB
# (corebook_screens_tests'). Most take far less, so ten compilers fit in the
# 22.5 GB a 24 GB machine has free. scripts/test reads the number on the set()
# line below.
set(KV_COMPILE_MEMORY_MIB 2200)
