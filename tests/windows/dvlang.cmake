# wintest_dvlang carries the client's built-in English texts, and a copy of the
# real Czech module lies beside it for the test to place under the names it needs.
kestrova_string_table(kestrova en _dvlang_table)
target_sources(wintest_dvlang PRIVATE ${_dvlang_table})
set(_dvlang_fixture ${CMAKE_CURRENT_BINARY_DIR}/dvlang-fixture.csy)
add_custom_command(OUTPUT ${_dvlang_fixture}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kestrova_csy> ${_dvlang_fixture}
  DEPENDS kestrova_csy $<TARGET_FILE:kestrova_csy>
  VERBATIM)
add_custom_target(wintest_dvlang_fixture DEPENDS ${_dvlang_fixture})
add_dependencies(wintest_dvlang wintest_dvlang_fixture)

# A module with a single text, beside the test. Not installed.
add_library(dvlangpartial SHARED ${CMAKE_CURRENT_SOURCE_DIR}/windows/data/partial.cs.rc)
set_target_properties(dvlangpartial PROPERTIES PREFIX "" OUTPUT_NAME dvlang-partial SUFFIX ".csy"
  LINKER_LANGUAGE C RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_options(dvlangpartial PRIVATE -nostdlib -Wl,--entry=0 -s)
add_dependencies(wintest_dvlang dvlangpartial)
