# cmake -DROOT=src -DLAYER=net -DSEES=net,base -DSTAMP=file -P check_includes.cmake
#
# Fails when a file of ROOT/LAYER includes a header of another layer (a
# folder of ROOT) that is not among SEES: the layer's own folder and the
# layers below it. Writes STAMP when every include is allowed.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" sees "${SEES}")
file(GLOB layers LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
file(GLOB_RECURSE files ${ROOT}/${LAYER}/*.h ${ROOT}/${LAYER}/*.cpp)
set(wrong "")
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^/\"]+)/.*$" "\\1" folder "${line}")
    if(folder IN_LIST layers AND NOT folder IN_LIST sees)
      file(RELATIVE_PATH shown ${ROOT} ${file})
      string(STRIP "${line}" line)
      string(APPEND wrong "  src/${shown}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(wrong)
  string(REPLACE ";" ", " sees "${sees}")
  message(FATAL_ERROR "Layer ${LAYER} may include only ${sees}; these includes run up the layers:\n${wrong}")
endif()
file(TOUCH ${STAMP})
