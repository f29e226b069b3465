# wintest_dvlang carries the client's built-in English texts, and a copy of the
# real Czech module lies beside it for the test to place under the names it needs.
kestrova_string_table(kestrova en _dvlang_table)
target_sources(wintest_dvlang PRIVATE ${_dvlang_table})
add_dependencies(wintest_dvlang kestrova_csy)
add_custom_command(TARGET wintest_dvlang POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kestrova_csy> $<TARGET_FILE_DIR:wintest_dvlang>/dvlang-fixture.csy
  VERBATIM)
