# The SDK: `cmake --install build --prefix P` (./dev install P) puts the
# player and the tools in P/bin and what the player ships with in
# P/lib/norhaven, where engine/platform/InstallLayout finds it: the managed
# API GameWork.dll (with its symbols, and its XML docs when the build writes
# them), the scene data and the demo city's bundles. Shaders are compiled in;
# fonts are the system's (Debian's DejaVu and WenQuanYi).
set(NH_INSTALL_SHIPPED lib/norhaven)
install(TARGETS norhaven norhaven-pack norhaven-devserver norhaven-tree norhaven-cityart norhaven-sounds
  RUNTIME DESTINATION bin)
install(FILES ${NH_GAMEWORK_DLL} DESTINATION ${NH_INSTALL_SHIPPED})
install(FILES ${NH_GAMEWORK_DLL}.mdb ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/GameWork.xml
  DESTINATION ${NH_INSTALL_SHIPPED} OPTIONAL)
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/scenes ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/citybundles
  DESTINATION ${NH_INSTALL_SHIPPED})
