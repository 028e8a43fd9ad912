# How the program's tests are added: labels, the offscreen platform for in-process Qt tests, and
# timeouts that follow one scale factor.

# Every deadline of the tests is multiplied by VZ_TEST_TIME_SCALE (default 1; larger for a slow build such
# as the sanitizer pass). The tests read it from their environment, which CTest hands on to them unchanged.
# The CTest timeouts below are scaled by its value in the environment at configure time, else by the
# cache variable of the same name.
set(VZ_TEST_TIME_SCALE 1 CACHE STRING "Factor for the test timeouts when the environment names none")
set(VZ_TIME_SCALE_USED ${VZ_TEST_TIME_SCALE})
if(NOT "$ENV{VZ_TEST_TIME_SCALE}" STREQUAL "")
    set(VZ_TIME_SCALE_USED "$ENV{VZ_TEST_TIME_SCALE}")
endif()
if(NOT VZ_TIME_SCALE_USED MATCHES "^[0-9]+(\\.[0-9]*)?$")
    message(FATAL_ERROR "VZ_TEST_TIME_SCALE must be a positive number, not '${VZ_TIME_SCALE_USED}'")
endif()

# Qt in process, without a display, at one device pixel per logical pixel whatever the machine says: the
# tests compare the pixels of the design.
set(VZ_QT_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_ENABLE_HIGHDPI_SCALING=0")

# vz_scaled_seconds(<out> <seconds>): <seconds> times the time scale, rounded up to whole seconds.
function(vz_scaled_seconds out seconds)
    string(REGEX MATCH "^[0-9]+" whole "${VZ_TIME_SCALE_USED}")
    math(EXPR scaled "${seconds} * ${whole}")
    if(VZ_TIME_SCALE_USED MATCHES "\\.[0-9]*[1-9]")
        math(EXPR scaled "${scaled} + ${seconds}")  # a fraction of the factor counts as one more
    endif()
    if(scaled LESS seconds)
        set(scaled ${seconds})  # a factor below 1 never shortens a timeout
    endif()
    set(${out} ${scaled} PARENT_SCOPE)
endfunction()

# vz_add_scaled_test(<name> <seconds> "<labels>" "<environment>" <command> [<arg>...]): a test with its
# labels and environment, and its time limit of <seconds> scaled.
function(vz_add_scaled_test name seconds labels environment)
    vz_scaled_seconds(timeout ${seconds})
    add_test(NAME ${name} COMMAND ${ARGN})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${environment}"
        LABELS "${labels}"
        TIMEOUT ${timeout})
endfunction()

# vz_check_test_arguments(<function> <default seconds> <required keyword>...): in a function that adds a
# test, after cmake_parse_arguments with the prefix arg: stops unless every required keyword was given, and
# sets arg_TIMEOUT to the default when none was.
macro(vz_check_test_arguments function default_seconds)
    foreach(_required ${ARGN})
        if(NOT arg_${_required})
            message(FATAL_ERROR "${function} needs ${_required}")
        endif()
    endforeach()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT ${default_seconds})
    endif()
endmacro()

# vz_add_qt_test(NAME <name> COMMAND <command> [<arg>...] LABELS <label>... [TIMEOUT <seconds>]
#                [ENVIRONMENT <var=value>...])
# A Qt test run in process on the offscreen platform, with its label and a scaled timeout (default 300 s).
function(vz_add_qt_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TIMEOUT" "COMMAND;LABELS;ENVIRONMENT")
    vz_check_test_arguments(vz_add_qt_test 300 NAME COMMAND LABELS)
    vz_add_scaled_test(${arg_NAME} ${arg_TIMEOUT} "${arg_LABELS}" "${VZ_QT_TEST_ENVIRONMENT};${arg_ENVIRONMENT}"
                       ${arg_COMMAND})
endfunction()
