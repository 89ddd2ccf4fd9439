# image_hashes.cmake -- the image hash check's sources, the example scenes and the expected hashes
# embedded in them; included by this folder's CMakeLists.txt and by the web build's node form.

# Sets out to the check's sources, with the embedded files generated in the current binary folder.
function(quelbor_image_hashes_sources out)
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(embedded ${CMAKE_CURRENT_BINARY_DIR}/embedded_files.cpp)
  file(GLOB inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*/*)
  add_custom_command(OUTPUT ${embedded}
    COMMAND ${CMAKE_COMMAND} -DTOP=${CMAKE_SOURCE_DIR} -DOUT=${embedded} -P ${here}/embed_files.cmake
    DEPENDS ${inputs} ${here}/expected_hashes.txt ${here}/embed_files.cmake
    COMMENT "Embedding the example scenes and the expected image hashes")
  set(${out} ${here}/image_hashes.cpp ${here}/hash_scenes.cpp ${here}/function_hashes.cpp
      ${embedded} PARENT_SCOPE)
endfunction()
