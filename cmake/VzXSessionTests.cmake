# The tests that run a program in a private X session (tests/support/xsession, a Python package) are all
# registered by vz_add_x_session_test below, with one environment, their labels and a scaled time limit.
set(VZ_X_TEST_ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support")
# ctest -j slots one X session test takes (see vz_add_x_session_test).
set(VZ_X_SESSION_PROCESSORS 2 CACHE STRING "ctest -j slots one X session test counts as")
# The window manager a session runs when a test names none (tests/support/xsession/windowmanagers.py).
set(VZ_DEFAULT_WINDOW_MANAGER openbox)

# The session helper uses Debian's python3-xlib (scripts/packages-test.txt), which only Debian's own
# interpreter has; another python3 first on PATH would not find it.
find_program(VZ_SESSION_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VZ_SESSION_PYTHON)
    find_program(VZ_SESSION_PYTHON NAMES python3 REQUIRED)
endif()

# vz_add_x_session_test(NAME <name> SCRIPT <script.py> [ARGS <arg>...] LABELS <label>...
#                       [WINDOW_MANAGER <key>] [TIMEOUT <seconds>] [ENVIRONMENT <var=value>...]
#                       [RESOURCE_LOCK <resource>...] [RUN_SERIAL] [FIXTURES_REQUIRED <fixture>...]
#                       [COST <seconds>])
#
# A script run by Debian's Python with the session helper on its path. Every session has an X server and
# display of its own, so these tests run in parallel; RUN_SERIAL only for one that must have the machine
# to itself, RESOURCE_LOCK for one that shares something else (such as a Wine prefix). Each counts as
# VZ_X_SESSION_PROCESSORS of ctest's -j slots: its X server, window manager and program keep a core
# busy while they draw, and drags and held keys must see their answers within the deadlines.
# Labels: the given ones, and xsession; a test under a window manager other than the default one is also
# labelled wm_variant (the sanitizer pass runs the program's own code paths under the default one only).
# TIMEOUT (default 120 s) is scaled. Exit code 77 (every test of the script skipped) reports it as skipped.
# COST (default 5) is about how many seconds it runs on an idle machine: ctest starts the longest first, so
# that no long one is left to run alone at the end.
function(vz_add_x_session_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "RUN_SERIAL" "NAME;SCRIPT;WINDOW_MANAGER;TIMEOUT;COST"
                          "ARGS;LABELS;ENVIRONMENT;RESOURCE_LOCK;FIXTURES_REQUIRED")
    vz_check_test_arguments(vz_add_x_session_test 120 NAME SCRIPT LABELS)
    if(NOT arg_COST)
        set(arg_COST 5)
    endif()
    set(labels ${arg_LABELS} xsession)
    set(environment ${VZ_X_TEST_ENVIRONMENT} ${arg_ENVIRONMENT})
    if(arg_WINDOW_MANAGER)
        list(APPEND environment "VZ_TEST_WINDOW_MANAGER=${arg_WINDOW_MANAGER}")
        if(NOT arg_WINDOW_MANAGER STREQUAL VZ_DEFAULT_WINDOW_MANAGER)
            list(APPEND labels wm_variant)
        endif()
    endif()
    vz_add_scaled_test(${arg_NAME} ${arg_TIMEOUT} "${labels}" "${environment}"
                       ${VZ_SESSION_PYTHON} -B ${arg_SCRIPT} ${arg_ARGS})
    set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77 PROCESSORS ${VZ_X_SESSION_PROCESSORS}
                                                  COST ${arg_COST})
    if(arg_RUN_SERIAL)
        set_tests_properties(${arg_NAME} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(arg_RESOURCE_LOCK)
        set_tests_properties(${arg_NAME} PROPERTIES RESOURCE_LOCK "${arg_RESOURCE_LOCK}")
    endif()
    if(arg_FIXTURES_REQUIRED)
        set_tests_properties(${arg_NAME} PROPERTIES FIXTURES_REQUIRED "${arg_FIXTURES_REQUIRED}")
    endif()
endfunction()
