# A file with a version resource (7.8.9.10; product version and string table
# differ on purpose) beside wintest_DvUtils.exe. Not installed.
add_library(versionfixture SHARED ${CMAKE_CURRENT_SOURCE_DIR}/windows/data/versionfixture.rc)
set_target_properties(versionfixture PROPERTIES PREFIX "" OUTPUT_NAME versionfixture SUFFIX ".dll"
  LINKER_LANGUAGE C RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_options(versionfixture PRIVATE -nostdlib -Wl,--entry=0 -s)
add_dependencies(wintest_DvUtils versionfixture)
