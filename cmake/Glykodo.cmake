# Shared build helpers.
#
# glykodo_subsystem(<name> [DEPS libs...] [UI_DEPS libs...])
#   Globs the .cpp/.h files of the current source folder. Form files (frm*, *Page, *Widget,
#   *Dialog, and anything under forms/) go into <name>_ui (QtWidgets); all others into <name>
#   (QtCore only). NO_UI: the folder has no forms (store), every file is a model file. New files are picked up without editing any CMakeLists.
function(glykodo_subsystem name)
  cmake_parse_arguments(ARG "NO_UI" "" "DEPS;UI_DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(core "")
  set(ui "")
  foreach(f IN LISTS all)
    get_filename_component(base ${f} NAME_WE)
    if(NOT ARG_NO_UI AND (base MATCHES "^frm" OR base MATCHES "(Page|Widget|Dialog|Window|Gui|Box)$" OR f MATCHES "/forms/"))
      list(APPEND ui ${f})
    else()
      list(APPEND core ${f})
    endif()
  endforeach()
  if(core)
    add_library(${name} STATIC ${core})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPS})
  endif()
  if(ui)
    add_library(${name}_ui STATIC ${ui})
    target_include_directories(${name}_ui PUBLIC ${CMAKE_SOURCE_DIR}/src)
    set(_core_dep "")
    if(core)
      set(_core_dep ${name})
    endif()
    target_link_libraries(${name}_ui PUBLIC ${_core_dep} Qt6::Widgets ${ARG_DEPS} ${ARG_UI_DEPS})
  endif()
endfunction()

# glykodo_tests(<name> LIBS libs... [GUI])
#   One GoogleTest executable per test folder from its *Test.cpp / *Tests.cpp files.
function(glykodo_tests name)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*Tests.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*Helpers.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/common/TestMain.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE GTest::gtest Qt6::Widgets ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                             GLYKODO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen\\;ASAN_OPTIONS=detect_leaks=0\\;LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()
