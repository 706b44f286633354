# kestrin_string_table(<target> <prefix> <tsv>)
# Compiles a deliverable's string table (lines "number<TAB>text") into the target as a
# Qt resource under :/<prefix>/strings.tsv.
function(kestrin_string_table target prefix tsv)
  qt_add_resources(${target} "${prefix}_strings"
    PREFIX "/${prefix}"
    BASE "${CMAKE_SOURCE_DIR}/resources/${prefix}"
    FILES "${tsv}")
endfunction()
