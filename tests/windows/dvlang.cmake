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
