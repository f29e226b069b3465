# The service run under Wine: kestrovafw.exe and our stand-in fwpuclnt.dll in
# one folder; wintest_service installs, starts, drives, stops and removes it.
if(TARGET kestrovafw)
  add_library(fakefwpuclnt SHARED ${CMAKE_CURRENT_LIST_DIR}/service_fwpuclnt.cpp)
  set_target_properties(fakefwpuclnt PROPERTIES PREFIX "" OUTPUT_NAME fwpuclnt)
  target_link_options(fakefwpuclnt PRIVATE -static -static-libgcc -static-libstdc++)

  # The service acts only for kestrova.exe in its own folder.
  add_executable(fakekestrovaclient ${CMAKE_CURRENT_LIST_DIR}/service_client.cpp)
  set_target_properties(fakekestrovaclient PROPERTIES OUTPUT_NAME kestrova)
  target_link_libraries(fakekestrovaclient PRIVATE kfoundation)
  target_link_options(fakekestrovaclient PRIVATE -municode)

  set(servicerun ${CMAKE_CURRENT_BINARY_DIR}/servicerun)
  add_custom_target(servicerun ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${servicerun}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:kestrovafw> $<TARGET_FILE:fakefwpuclnt>
            $<TARGET_FILE:fakekestrovaclient> ${servicerun}
    DEPENDS kestrovafw fakefwpuclnt fakekestrovaclient
    COMMENT "Service test folder")

  if(TEST wintest_service)
    string(REPLACE "/" "\\" servicerun_windows "Z:${servicerun}")
    set_tests_properties(wintest_service PROPERTIES
      ENVIRONMENT "KESTROVA_SERVICEDIR=${servicerun_windows}"
      RUN_SERIAL TRUE)
  endif()
endif()
