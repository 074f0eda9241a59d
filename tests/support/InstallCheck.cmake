# Installs the build tree BUILD into a fresh PREFIX and checks that the program, its data and the
# add-in library arrived.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()
file(GLOB library "${PREFIX}/lib*/libkv_addinapi.so*" "${PREFIX}/lib*/*/libkv_addinapi.so*")
foreach(wanted bin/stockkeeper share/StockKeeper/TIPOFDAY.TXT share/StockKeeper/Import.tld
               share/StockKeeper/DTrans.tld share/applications/stockkeeper.desktop
               include/stockkeeper/AddIns.h)
  if(NOT EXISTS "${PREFIX}/${wanted}")
    message(FATAL_ERROR "not installed: ${wanted}")
  endif()
endforeach()
if(NOT library)
  message(FATAL_ERROR "not installed: libkv_addinapi")
endif()
file(REMOVE_RECURSE "${PREFIX}")
