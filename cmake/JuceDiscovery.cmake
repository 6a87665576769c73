# JUCE 8.0.6 is built into a prefix by scripts/setup.sh.

set(TALVE_JUCE_PREFIX "/opt/juce-8.0.6" CACHE PATH "Prefix that holds JUCE 8.0.6")
find_package(JUCE 8.0.6 EXACT CONFIG REQUIRED HINTS "${TALVE_JUCE_PREFIX}")
