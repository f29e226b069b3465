# The end-to-end tests' helper program (not shipped): lists the client's
# windows and texts and sends them what a user or the setup would.
add_executable(kestrova_probe ${PROJECT_SOURCE_DIR}/tests/e2e/probe.cpp)
target_include_directories(kestrova_probe PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(kestrova_probe PRIVATE -municode)
target_link_libraries(kestrova_probe PRIVATE psapi)

# The baseline of the client's start-up measurement.
add_executable(kestrova_minimalwindow WIN32 ${PROJECT_SOURCE_DIR}/tests/e2e/minimalwindow.cpp)
target_link_options(kestrova_minimalwindow PRIVATE -municode)
