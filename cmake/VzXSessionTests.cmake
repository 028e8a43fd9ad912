# The Python tests that run the real program in an X session share one helper module
# (tests/support/xsession.py); each such test gets this environment.
set(VZ_X_TEST_ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support")
# Their deadlines grow with the factor VZ_TEST_TIME_SCALE in the environment (1 when unset); their
# CTest time limits grow with the factor the build was configured with, rounded up to a whole number.
set(VZ_TEST_TIME_SCALE "$ENV{VZ_TEST_TIME_SCALE}")
if(VZ_TEST_TIME_SCALE MATCHES "^([0-9]+)(\\.([0-9]*))?$")
    set(VZ_TEST_TIME_FACTOR ${CMAKE_MATCH_1})
    set(_vz_fraction "${CMAKE_MATCH_3}")
    if(_vz_fraction MATCHES "[1-9]")
        math(EXPR VZ_TEST_TIME_FACTOR "${VZ_TEST_TIME_FACTOR} + 1")
    endif()
endif()
if(NOT VZ_TEST_TIME_FACTOR)
    set(VZ_TEST_TIME_FACTOR 1)
endif()
# <out> = <seconds> times the factor: the time limit of one X session test.
function(vz_scaled_timeout out seconds)
    math(EXPR scaled "${seconds} * ${VZ_TEST_TIME_FACTOR}")
    set(${out} ${scaled} PARENT_SCOPE)
endfunction()
