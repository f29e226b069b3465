# The setup's Windows tests read the built language modules; Wine sees the
# host's root as drive Z:.
if(TARGET wintest_setup_texts)
  target_compile_definitions(wintest_setup_texts PRIVATE KESTROVA_SETUP_MODULES=L"Z:${CMAKE_BINARY_DIR}")
  add_dependencies(wintest_setup_texts setup_enu setup_csy)
endif()
