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
# peak resident size), with a tenth more room: the source check's units
# (kv_sources, cmake/SourceCheck.cmake: -fsyntax-only over the target's
# precompiled header: some 340 MiB measured for a framework source, the
# figure a guess with room), the header check's units
# (kv_headers, cmake/HeaderCheck.cmake: each header by itself, unoptimised,
# up to 1,214 the heaviest measured), the fuzz tree's batches (clang, 580-690
# MiB the heaviest), the ThreadSanitizer tree's (its stock library's heaviest
# batch 1,670), the precompiled headers (1,599); then each test program of
# the address-sanitized tree, its heaviest batch or source (the figures
# scripts/compile-figures prints after a run of scripts/test, here from a
# clean clone's run and the next one's: a program whose compiles all came
# from the compiler cache there has none and takes the next entry's); a test
# program's batches and sources not listed (2,300), and the libraries'
# batches (the agenda's heaviest 1,635, the stock plug-in's 1,993). Nothing
# may take more than 2,500 MiB: a batch that does is split (its heaviest
# source compiled apart, cmake/UnityApart.cmake). scripts/test reads the
# entries between the parentheses below, blank-separated.
set(KV_COMPILE_GATE_MIB
    _alone.dir/=1200 kv_headers.dir/=1400 -fsanitize=fuzzer-no-link=1000 -fsanitize=thread=2100 cmake_pch.hxx.cxx=1800
    /syncdesk_tests.dir/=2000
    /medicore_tests.dir/=2500 /stockwell_tests.dir/=2400 /orderly_tests.dir/=2400 /docvault_tests.dir/=2300
    /payrollix_tests.dir/=2300 /storefront_tests.dir/=2200 /innkeep_tests.dir/=2200 /stockplug_tests.dir/=2200
    /archiveplug_tests.dir/=2200 /transitry_tests.dir/=2200 /ledgerplug_tests.dir/=2200 /reportcore_tests.dir/=2100
    /servicedesk_tests.dir/=2100 /corebook_session_tests.dir/=2100 /agendary_tests.dir/=2100
    /orderplug_tests.dir/=2100 /firstday_tests.dir/=2000 /ledgerwise_tests.dir/=2000
    /corebook_screens_tests.dir/=2000 /stuffs_tests.dir/=1900 /tripplug_tests.dir/=1900 /adminplug_tests.dir/=1900
    /userkit_tests.dir/=1800 /hotelplug_tests.dir/=1800 /adminkit_tests.dir/=1700 /mainkit_tests.dir/=1600
    /gridworks_dbcontrols_tests.dir/=1500 /medicals_tests.dir/=1500 /agendary_browser_tests.dir/=1500
    /corebook_tests.dir/=1400 /tillsync_tests.dir/=1400 /gridworks_grids_tests.dir/=1400 /reportdesk_tests.dir/=1400
    /linkbase_tests.dir/=1300 /gridworks_tests.dir/=1300 /frameheart_engines_tests.dir/=1300
    /barcodery_tests.dir/=1300 /dbframe_tests.dir/=1300 /relaykit_tests.dir/=1200 /corebook_browser_tests.dir/=1200
    /basekit_tests.dir/=1200 /stickerly_tests.dir/=1100 /socketry_tests.dir/=1100
    /frameheart_protocols_tests.dir/=1100 /gridworks_firebird_tests.dir/=1000 /hotelplug_load_tests.dir/=1000
    /archiveplug_load_tests.dir/=1000 /userkit_firebird_tests.dir/=1000 /tripplug_load_tests.dir/=1000
    /orderplug_load_tests.dir/=1000 /webloom_tests.dir/=1000 /frameheart_sql_tests.dir/=1000
    /frameheart_tests.dir/=900 /commonry_tests.dir/=900 /toolhost_tasks_tests.dir/=900
    /toolhost_fileserver_tests.dir/=900 /toolhost_tests.dir/=800 /dbframe_firebird_tests.dir/=800
    /linkbase_firebird_tests.dir/=700 /toolkit_tests.dir/=600 /os_tests.dir/=600 /weblet_tests.dir/=500
    /rtl_tests.dir/=500 /kvtesting_tests.dir/=400
    _tests.dir/=2300 /Unity/unity_=2200)
# What the links and the rest of a build take beside its compiles, kept free
# by the gate.
set(KV_LINK_RESERVE_MIB 2000)
