# The memory one compiler is given in a sanitized build, in MiB: the one
# figure that both the build (a unity tree's job pool, the top
# CMakeLists.txt) and scripts/test (how many compilers it starts) read.
# Measured with /usr/bin/time -v on the sanitized unity tree: a batch takes up
# to about 2.3 GB (the accounting tests' batches), a precompiled header at
# most 1.6 GB (corebook_screens_tests'); most take far less, so ten compilers
# fit on 24 GB, where eleven took 20 of its 22.5 GB free at the heaviest
# moment. scripts/test reads the number on the set() line below.
set(KV_COMPILE_MEMORY_MIB 2150)
