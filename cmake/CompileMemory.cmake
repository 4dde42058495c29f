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
# scripts/test's builds start each compile only when the memory available
# holds the figure of its kind beside what the compiles already running may
# still take (scripts/compile-gate): "pattern=MiB" entries, the first whose
# pattern the compile's command line holds giving its figure (none: the one
# above). Each is the most a compile of that kind took, measured as above (its
# peak resident size), with some room: the fuzz tree's batches (clang, 580-690
# MiB the heaviest measured), the ThreadSanitizer tree's (its stock library's
# heaviest batch 1,670), the precompiled headers (1,599), the test programs'
# batches and sources of the address-sanitized tree (up to 2,197; the agenda
# records' test alone 1,779) and its libraries' batches (the agenda's heaviest
# 1,635, the stock library's 1,700); the header check's units (kv_headers,
# cmake/HeaderCheck.cmake: each header by itself, unoptimised, up to 1,214 the
# heaviest measured). scripts/compile-figures prints what each kind and each
# test program took in the last scripts/test run of a tree.
set(KV_COMPILE_GATE_MIB "kv_headers.dir/=1400 -fsanitize=fuzzer-no-link=1000 -fsanitize=thread=2100 cmake_pch.hxx.cxx=1800 _tests.dir/=2300 /Unity/unity_=1900")
# What the links and the rest of a build take beside its compiles, kept free
# by the gate.
set(KV_LINK_RESERVE_MIB 2000)
