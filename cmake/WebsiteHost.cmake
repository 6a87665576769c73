# The maker's web site, opened by the editor's MANUAL and WEBSITE buttons.
# Only a host name with an optional port is accepted: the value ends up in an
# address handed to the desktop's browser launcher.
#
# Also runs as a script (cmake -DTALVE_WEBSITE_HOST=... -P WebsiteHost.cmake),
# which is how its test feeds it hostile values.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(TALVE_WEBSITE_HOST "zuvrik.example" CACHE STRING "Host (and optional :port) of the maker's web site")
endif()

set(_talve_host_pattern "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9][0-9]?[0-9]?[0-9]?[0-9]?)?$")

if(NOT "${TALVE_WEBSITE_HOST}" MATCHES "${_talve_host_pattern}")
    message(FATAL_ERROR
        "TALVE_WEBSITE_HOST must be a host name of letters, digits, dots and hyphens with an optional :port, "
        "not \"${TALVE_WEBSITE_HOST}\"")
endif()
