# MP4 and its relatives: this folder's files, named one by one
# (tag_writer/containers/CMakeLists.txt takes them in).
set(folder_sources
  mp4_chunk_offsets.cpp
  mp4_chunk_offsets.h
  mp4_file.cpp
  mp4_file.h
  mp4_free_space.cpp
  mp4_free_space.h
  mp4_ilst_placement.cpp
  mp4_ilst_placement.h
  mp4_row.cpp
  mp4_row.h
  mp4_writer.cpp
  mp4_writer.h
)
