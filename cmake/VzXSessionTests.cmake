# The Python tests that run the real program in an X session share one helper module
# (tests/support/xsession.py); each such test gets this environment.
set(VZ_X_TEST_ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support")
# Their deadlines grow with the factor VZ_TEST_TIME_SCALE in the environment (1 when unset); their
# CTest time limits grow with the factor the build was configured with (cmake/VzTesting.cmake).
# <out> = <seconds> times the factor, rounded up: the time limit of one X session test.
function(vz_scaled_timeout out seconds)
    vz_scaled_seconds(scaled ${seconds})
    set(${out} ${scaled} PARENT_SCOPE)
endfunction()
