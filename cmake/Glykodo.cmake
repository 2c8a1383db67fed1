# Shared build helpers.
#
# glykodo_subsystem(<name> MODEL files... [FORMS files...] [DEPS libs...] [UI_DEPS libs...])
#   MODEL files (QtCore only) build <name>; FORMS files (QtWidgets) build <name>_ui, which links
#   <name>. Files are listed by base name without extension; each gets its .cpp and, when it
#   exists, its .h.
function(glykodo_subsystem name)
  cmake_parse_arguments(ARG "" "" "MODEL;FORMS;DEPS;UI_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(kind MODEL FORMS)
    set(files_${kind} "")
    foreach(base IN LISTS ARG_${kind})
      foreach(ext cpp h)
        if(EXISTS ${dir}/${base}.${ext})
          list(APPEND files_${kind} ${dir}/${base}.${ext})
        endif()
      endforeach()
      if(NOT EXISTS ${dir}/${base}.cpp AND NOT EXISTS ${dir}/${base}.h)
        message(FATAL_ERROR "${name}: no source named ${base}")
      endif()
    endforeach()
  endforeach()
  if(files_MODEL)
    add_library(${name} STATIC ${files_MODEL})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPS})
  endif()
  if(files_FORMS)
    add_library(${name}_ui STATIC ${files_FORMS})
    target_include_directories(${name}_ui PUBLIC ${CMAKE_SOURCE_DIR}/src)
    set(_core_dep "")
    if(files_MODEL)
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
