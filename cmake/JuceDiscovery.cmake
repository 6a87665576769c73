# JUCE 8.0.6 is built into a prefix by scripts/setup.sh.

set(TALVE_JUCE_PREFIX "/opt/juce-8.0.6" CACHE PATH "Prefix that holds JUCE 8.0.6")
find_package(JUCE 8.0.6 EXACT CONFIG REQUIRED HINTS "${TALVE_JUCE_PREFIX}")

# The prefix records the patch set it was built with, as "checksum  name" lines. An older
# one still builds, but the plug-in wrappers then lack the fixes in scripts/patches.
set(_talve_patch_dir "${CMAKE_CURRENT_LIST_DIR}/../scripts/patches")
file(GLOB _talve_patches LIST_DIRECTORIES false RELATIVE "${_talve_patch_dir}" "${_talve_patch_dir}/*.patch")
list(SORT _talve_patches)
set(_talve_patch_set "")
foreach(_talve_patch IN LISTS _talve_patches)
    file(SHA256 "${_talve_patch_dir}/${_talve_patch}" _talve_sum)
    string(APPEND _talve_patch_set "${_talve_sum}  ${_talve_patch}\n")
endforeach()
get_filename_component(_talve_juce_root "${JUCE_DIR}/../../.." ABSOLUTE)
set(_talve_built_set "")
if(EXISTS "${_talve_juce_root}/.talve-juce-patches")
    file(READ "${_talve_juce_root}/.talve-juce-patches" _talve_built_set LIMIT 65536)
endif()
if(NOT _talve_built_set STREQUAL _talve_patch_set)
    message(WARNING "JUCE in ${_talve_juce_root} was not built with today's scripts/patches: "
                    "run scripts/setup.sh to rebuild it, or the LV2 host tests fail.")
endif()
