# The client's windows need the client's pictures and built-in texts.
if(TARGET wintest_clientwindows)
  kestrova_string_table(kestrova en _client_strings)
  target_sources(wintest_clientwindows PRIVATE ${PROJECT_SOURCE_DIR}/resources/kestrova.rc ${_client_strings})
  target_include_directories(wintest_clientwindows PRIVATE ${PROJECT_SOURCE_DIR}/resources)
endif()
