# The small lilv host that loads built and installed LV2 plug-ins. The host tests
# and the side-by-side benchmark share it.

find_package(PkgConfig REQUIRED)
pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)

add_library(talve_lv2_host STATIC "${PROJECT_SOURCE_DIR}/tests/host/Lv2Host.cpp")
target_include_directories(talve_lv2_host PUBLIC "${PROJECT_SOURCE_DIR}/tests/host")
target_link_libraries(talve_lv2_host PUBLIC PkgConfig::LILV)
