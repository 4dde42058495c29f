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
# precompiled header, by the folder of the source: a module's test up to
# 1,477 MiB, the hotel agent's, a module's source up to 1,230, the data sync
# seeds', the core's 1,089, the framework's 804, the programs' 631, the
# base's 478, the platform's 342), the header check's units
# (kv_headers, cmake/HeaderCheck.cmake: each header by itself, unoptimised,
# compiled by clang in scripts/test's tree of them, below), the fuzz tree's
# batches (clang, 580-690 MiB the heaviest), the ThreadSanitizer tree's (its stock library's heaviest
# batch 1,670), the precompiled headers (1,599); then each test program of
# the address-sanitized tree, its heaviest batch or source (the figures
# scripts/compile-figures prints after a run of scripts/test, here from a
# clean clone's run and the next one's: a program whose compiles all came
# from the compiler cache there has none and takes the next entry's); a test
# program's batches and sources not listed (2,300), and the libraries'
# batches (the agenda's heaviest 1,635, the stock plug-in's 1,993). Nothing
# may take more than 2,500 MiB: a batch that does is split (its heaviest
# source compiled apart, cmake/UnityApart.cmake). A test source compiled by
# itself (one kept apart from its batches, or any in a tree without them) is
# booked by its own entry ahead of its program's: the records' tests
# measured apart (the data sync's 2,144 MiB, the first day's 1,910, the
# agenda's 1,783, the accounting rows' 1,666, the stock's 1,599), any other
# 1,700 (the heaviest measured, 1,514, with room).
# A compile booked at far more than it takes holds back others the memory
# would hold: in a clean clone's run the header check's units took 632 MiB
# on average against the 1,400 they were booked at, the libraries' batches
# 1,224 against 2,200 and the benchmarks 1,297 at the most against 2,200. So
# the header check's units are booked by their folder, at the heaviest of
# each compiled by clang, as scripts/test compiles them, with a tenth more
# room (all 1,295 measured: the modules' 756 MiB, a test header's; the
# benchmarks' 689, the core's 635, the framework's 458, the test helpers'
# 383, the programs' 373, the base's 300, the platform's 198; GCC took about
# half as much again, the modules' 1,224), the benchmarks at 1,500, and each
# library, plug-in and program by its heaviest batch (after the test
# programs' entries, before the batches not listed).
# scripts/test reads the entries between the parentheses below,
# blank-separated.
set(KV_COMPILE_GATE_MIB
    _tests_alone.dir/__/__/modules/=1700 _alone.dir/__/__/modules/=1400 _alone.dir/__/__/core/=1200
    _alone.dir/__/__/framework/=900 _alone.dir/__/__/programs/=700 _alone.dir/__/__/base/=600
    _alone.dir/__/__/platform/=400 _alone.dir/=1700
    .dir/headers/platform/=300 .dir/headers/testing/=500 .dir/headers/base/=400
    .dir/headers/programs/=500 .dir/headers/framework/=600 .dir/headers/core/=800
    kv_headers_base=1000 kv_headers=900 -fsanitize=fuzzer-no-link=1000 -fsanitize=thread=2100 cmake_pch.hxx.cxx=1800
    bench/CMakeFiles/=1500
    /dasElements_test.cpp.o=2400 /firstDay_test.cpp.o=2100 /agnElements_test.cpp.o=2000
    /vqaElementsRows_test.cpp.o=1900 /stcElements_test.cpp.o=1800 _test.cpp.o=1700
    /innkeep_tests.dir/=3100 /payrollix_tests.dir/=3000 /medicore_tests.dir/=2600 /syncdesk_tests.dir/=2500
    /stockwell_tests.dir/=2500 /orderly_tests.dir/=2500 /storefront_tests.dir/=2400 /stuffs_tests.dir/=2300
    /docvault_tests.dir/=2300 /syncplug_tests.dir/=2300 /hotelplug_tests.dir/=2300 /stockplug_tests.dir/=2300
    /orderplug_tests.dir/=2300 /medicals_tests.dir/=2300 /archiveplug_tests.dir/=2200 /transitry_tests.dir/=2200
    /corebook_session_tests.dir/=2200 /agendary_tests.dir/=2200 /ledgerplug_tests.dir/=2200
    /reportcore_tests.dir/=2200 /firstday_tests.dir/=2200 /servicedesk_tests.dir/=2100 /ledgerwise_tests.dir/=2100
    /corebook_screens_tests.dir/=2000 /tripplug_tests.dir/=1900 /adminplug_tests.dir/=1900
    /salaryplug_tests.dir/=1900 /userkit_tests.dir/=1800 /adminkit_tests.dir/=1700 /lightstockplug_tests.dir/=1700
    /mainkit_tests.dir/=1700 /warrantly_tests.dir/=1600 /grntplug_tests.dir/=1600 /agendary_browser_tests.dir/=1600
    /gridworks_dbcontrols_tests.dir/=1500 /turnboard_tests.dir/=1400 /corebook_tests.dir/=1400
    /tillsync_tests.dir/=1400 /mailagent_tests.dir/=1400 /lightstock_tests.dir/=1400 /reportdesk_tests.dir/=1400
    /gridworks_grids_tests.dir/=1400 /mapkit_tests.dir/=1400 /linkbase_tests.dir/=1300 /gridworks_tests.dir/=1300
    /relaykit_tests.dir/=1300 /frameheart_engines_tests.dir/=1300 /dbframe_tests.dir/=1200
    /corebook_browser_tests.dir/=1200 /basekit_tests.dir/=1200 /stickerly_tests.dir/=1100 /socketry_tests.dir/=1100
    /frameheart_protocols_tests.dir/=1100 /storemover_tests.dir/=1100 /gridworks_firebird_tests.dir/=1000
    /frameheart_graphics_tests.dir/=1000 /hotelplug_load_tests.dir/=1000 /frameheart_tests.dir/=1000
    /archiveplug_load_tests.dir/=1000 /userkit_firebird_tests.dir/=1000 /pgkeeper_tests.dir/=1000
    /tripplug_load_tests.dir/=1000 /orderplug_load_tests.dir/=1000 /tilldata_tests.dir/=1000
    /webloom_tests.dir/=1000 /frameheart_sql_tests.dir/=1000 /dataserve_tests.dir/=900
    /toolhost_tasks_tests.dir/=900 /toolhost_fileserver_tests.dir/=900 /tillcore_tests.dir/=800
    /toolhost_tests.dir/=800 /dbframe_firebird_tests.dir/=800 /rtl_tests.dir/=800 /toolhost_home_tests.dir/=800
    /tillscreen_tests.dir/=700 /weblet_tests.dir/=700 /toolhost_notes_tests.dir/=600 /toolkit_tests.dir/=600
    /os_tests.dir/=600 /fingerkit_tests.dir/=500 /startgate_tests.dir/=500 /commonry_tests.dir/=400
    /bindkit_tests.dir/=400
    _tests.dir/=2300
    /stockplug.dir/=2300 /storefront.dir/=2200 /syncdesk.dir/=2200 /payrollix.dir/=2200 /ledgerwise.dir/=2100
    /medicore.dir/=2100 /stuffsunits.dir/=2100 /syncplugunits.dir/=2100 /orderly.dir/=2100 /stockwell.dir/=2000
    /innkeep.dir/=2000 /ledgerplugunits.dir/=2000 /medicalsunits.dir/=1900 /agendary.dir/=1900
    /servicedesk.dir/=1900 /transitry.dir/=1900 /archiveplugunits.dir/=1900 /corebook.dir/=1800 /orderplug.dir/=1800
    /docvault.dir/=1800 /salaryplug.dir/=1700 /hotelplug.dir/=1700 /webloom.dir/=1600 /tripplug.dir/=1600
    /warrantly.dir/=1400 /toolhostunits.dir/=1400 /adminplugunits.dir/=1400 /grntplug.dir/=1400
    /lightstockplug.dir/=1400 /tillsync.dir/=1400 /reportcore.dir/=1400 /mapkit.dir/=1400 /userkit.dir/=1400
    /frameheart.dir/=1400 /adminkit.dir/=1400 /relaykit.dir/=1300 /gridworks.dir/=1300 /reportdesk.dir/=1300
    /dataserve.dir/=1200 /lightstock.dir/=1200 /dbframe.dir/=1100 /mainkit.dir/=1100 /turnboardunits.dir/=1100
    /barcodery.dir/=1100 /socketry.dir/=1000 /weblet.dir/=900 /linkbase.dir/=800 /pgkeeperunits.dir/=800
    /tilldata.dir/=800 /tillcore.dir/=800 /medextra.dir/=700 /basekit.dir/=600 /commonry.dir/=600 /toolkit.dir/=600
    /tillscreen.dir/=500 /rtl.dir/=500 /os.dir/=500 /fingerkit.dir/=400 /kvtesting.dir/=300
    /Unity/unity_=2200)
# What the links and the rest of a build take beside its compiles, kept free
# by the gate.
set(KV_LINK_RESERVE_MIB 2000)
