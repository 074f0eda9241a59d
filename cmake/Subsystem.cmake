# kv_subsystem(NAME [ENGINE_ONLY] [GUI] DEPENDS lib... [UI_DEPENDS lib...] [ENGINE_LIBS extra...])
# Builds src/<NAME> into two libraries: kv_<NAME> from the engine sources (every *.cpp that is not a
# window) and kv_<NAME>_ui from the windows (frm*.cpp and ui/*.cpp).
# Tiers:
#   engine         kv_<NAME> links Qt Core and Sql only;
#   GUI            kv_<NAME> also links Qt Gui and PrintSupport, still no Widgets (rendering pages,
#                  fonts and printers, as report output does);
#   windows        kv_<NAME>_ui links Widgets, the engine, the window libraries of DEPENDS that have
#                  one and UI_DEPENDS.
# ENGINE_ONLY makes no window library (the workspace: every window library depends on it, it on none).
function(kv_subsystem NAME)
  cmake_parse_arguments(ARG "ENGINE_ONLY;GUI" "" "DEPENDS;UI_DEPENDS;ENGINE_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB all_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  file(GLOB ui_sources CONFIGURE_DEPENDS ${dir}/frm*.cpp ${dir}/frm*.h ${dir}/ui/*.cpp ${dir}/ui/*.h)
  set(engine_sources ${all_sources})
  if(ui_sources)
    list(REMOVE_ITEM engine_sources ${ui_sources})
  endif()
  if(NOT engine_sources)
    set(engine_sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(kv_${NAME} STATIC ${engine_sources})
  target_include_directories(kv_${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(kv_${NAME} PUBLIC Qt6::Core Qt6::Sql ${ARG_DEPENDS} ${ARG_ENGINE_LIBS})
  if(ARG_GUI)
    target_link_libraries(kv_${NAME} PUBLIC Qt6::Gui Qt6::PrintSupport)
  endif()
  if(ARG_ENGINE_ONLY)
    return()
  endif()

  add_library(kv_${NAME}_ui STATIC ${ui_sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(kv_${NAME}_ui PUBLIC ${CMAKE_SOURCE_DIR}/src)
  set(ui_deps)
  foreach(dep ${ARG_DEPENDS})
    if(TARGET ${dep}_ui)
      list(APPEND ui_deps ${dep}_ui)
    endif()
  endforeach()
  target_link_libraries(kv_${NAME}_ui PUBLIC kv_${NAME} ${ui_deps} ${ARG_UI_DEPENDS}
    Qt6::Widgets Qt6::PrintSupport)
endfunction()

# kv_test(NAME [DIR folder] [WIDGETS] LIBS lib...): every tests/<folder, else NAME>/*.cpp into one
# GoogleTest program test_<NAME>. Without WIDGETS the program runs under a QCoreApplication and links
# no Widgets (engine tests); with it, under a QApplication on the offscreen platform (window tests).
function(kv_test NAME)
  cmake_parse_arguments(ARG "WIDGETS" "DIR" "LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${NAME})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${NAME} ${sources})
  # A window-test folder inside an engine-test folder shares that folder's fixtures.
  target_include_directories(test_${NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/..)
  if(ARG_WIDGETS)
    target_link_libraries(test_${NAME} PRIVATE kv_test_main_ui kv_test_support_ui)
  else()
    target_link_libraries(test_${NAME} PRIVATE kv_test_main kv_test_support)
  endif()
  target_link_libraries(test_${NAME} PRIVATE ${ARG_LIBS} GTest::gtest Qt6::Test)
  gtest_discover_tests(test_${NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
