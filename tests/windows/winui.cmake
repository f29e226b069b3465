# The window layer's tests: a string table and an icon in the test programs, and
# a resource-only language module beside them.
set(_winui_gen ${CMAKE_CURRENT_BINARY_DIR}/winui_generated)
set(KESTROVA_PICTURES ${PROJECT_SOURCE_DIR}/resources/pictures)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/winui_test.rc.in ${_winui_gen}/winui_test.rc @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/winui_testlang.rc.in ${_winui_gen}/winui_testlang.rc @ONLY)
foreach(t wintest_winui_forms wintest_winui_controls wintest_winui_picture)
  if(TARGET ${t})
    target_sources(${t} PRIVATE ${_winui_gen}/winui_test.rc)
    # Wine sees the host's root as drive Z:.
    target_compile_definitions(${t} PRIVATE KESTROVA_TEST_PICTURES=L"Z:${KESTROVA_PICTURES}")
  endif()
endforeach()
add_library(winui_testlang SHARED ${_winui_gen}/winui_testlang.rc)
set_target_properties(winui_testlang PROPERTIES PREFIX "" OUTPUT_NAME wintest_winui_forms SUFFIX ".tst"
                      LINKER_LANGUAGE C RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_options(winui_testlang PRIVATE -nostdlib -Wl,--entry=0 -s)
if(TARGET wintest_winui_forms)
  add_dependencies(wintest_winui_forms winui_testlang)
endif()
