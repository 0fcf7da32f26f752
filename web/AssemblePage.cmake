# Writes the player's one-file page: the template with the style, the module (its WebAssembly
# inside) and the page's script put in place. cmake -DTEMPLATE= -DSTYLE= -DMODULE= -DSCRIPT=
# -DOUT= -P AssemblePage.cmake
file(READ ${TEMPLATE} page)
file(READ ${STYLE} style)
file(READ ${MODULE} module)
file(READ ${SCRIPT} script)
foreach(part module script)
    string(TOLOWER "${${part}}" lower)
    string(FIND "${lower}" "</script" closing)
    if(NOT closing EQUAL -1)
        message(FATAL_ERROR "the ${part} would end its <script> element early")
    endif()
endforeach()
string(REPLACE "/*PLAYER-STYLE*/" "${style}" page "${page}")
string(REPLACE "/*PLAYER-MODULE*/" "${module}" page "${page}")
string(REPLACE "/*PLAYER-SCRIPT*/" "${script}" page "${page}")
file(WRITE ${OUT}.part "${page}")
file(RENAME ${OUT}.part ${OUT})
