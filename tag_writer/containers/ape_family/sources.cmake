# Monkey's Audio, Musepack and WavPack: the APE tag family: this folder's files, named one by one
# (tag_writer/containers/CMakeLists.txt takes them in).
set(folder_sources
  ape_family.cpp
  ape_family.h
  ape_family_rows.cpp
  ape_family_rows.h
  musepack_early.cpp
  musepack_early.h
)
