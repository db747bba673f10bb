# Ogg streams of Vorbis, Opus and Speex: this folder's files, named one by one
# (tag_writer/containers/CMakeLists.txt takes them in).
set(folder_sources
  ogg_codec.cpp
  ogg_codec.h
  ogg_file.cpp
  ogg_file.h
  ogg_header_pages.cpp
  ogg_header_pages.h
  ogg_packets.cpp
  ogg_packets.h
  ogg_page.cpp
  ogg_page.h
  ogg_renumbered_pages.cpp
  ogg_renumbered_pages.h
  ogg_rows.cpp
  ogg_rows.h
  ogg_writer.cpp
  ogg_writer.h
)
