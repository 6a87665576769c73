# Configures the web-site host check with good and hostile values and expects
# the hostile ones to stop the configure step.
# Run as: cmake -DMODULE=<cmake/WebsiteHost.cmake> -P WebsiteHostTest.cmake

function(expect_host value expected)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" "-DTALVE_WEBSITE_HOST=${value}" -P "${MODULE}"
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
        set(got accepted)
    else()
        set(got refused)
    endif()
    if(NOT got STREQUAL expected)
        message(SEND_ERROR "host [${value}] was ${got}, expected ${expected}")
    endif()
endfunction()

expect_host([=[zuvrik.example]=] accepted)
expect_host([=[www.zuvrik-audio.example]=] accepted)
expect_host([=[localhost:8080]=] accepted)
expect_host([=[127.0.0.1]=] accepted)

expect_host([=[]=] refused)
expect_host([=[zuvrik.example"; touch /tmp/x; "]=] refused)
expect_host([=[zuvrik.example/$(touch /tmp/x)]=] refused)
expect_host([=[`id`.example]=] refused)
expect_host([=[zuvrik.example'&&reboot]=] refused)
expect_host([=[-oProxyCommand=x]=] refused)
expect_host([=[zuvrik.example-]=] refused)
expect_host([=[zuvrik example]=] refused)
expect_host([=[zuvrik.example:]=] refused)
expect_host([=[zuvrik.example:80a]=] refused)
expect_host([=[zuvrik.example:123456]=] refused)
expect_host([=[user@zuvrik.example]=] refused)
expect_host([=[zuvrik.example\]=] refused)
