# The layer rule as two tests: the tree's includes point only down the layout
# (scripts/layercheck), and the check itself catches bad includes on small
# fixture trees (scripts/tests/layercheck_test.py). Both run with every ctest.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_test(NAME LayerCheck.Tree
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/layercheck ${PROJECT_SOURCE_DIR})
add_test(NAME LayerCheck.Fixtures
    COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${PROJECT_SOURCE_DIR}/scripts/tests -p layercheck_test.py)
set_tests_properties(LayerCheck.Tree LayerCheck.Fixtures PROPERTIES
    LABELS unit ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

# The compile gate's log of each compile's peak memory, and the script that
# reads the figures of cmake/CompileMemory.cmake from it, on small fixtures.
add_test(NAME CompileFigures.Fixtures
    COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${PROJECT_SOURCE_DIR}/scripts/tests -p compilefigures_test.py)
set_tests_properties(CompileFigures.Fixtures PROPERTIES LABELS unit ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

# The header check's picks of the headers its units may read precompiled.
add_test(NAME HeaderBases.Fixtures
    COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${PROJECT_SOURCE_DIR}/scripts/tests -p headerbases_test.py)
set_tests_properties(HeaderBases.Fixtures PROPERTIES LABELS unit ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

# The tests' own X displays (scripts/xvfb-test) keep a client that is still
# connecting when another leaves.
add_test(NAME XvfbTest.Display
    COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${PROJECT_SOURCE_DIR}/scripts/tests -p xvfbtest_test.py)
set_tests_properties(XvfbTest.Display PROPERTIES LABELS unit ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
