# Writes the service worker from its template (cmake -P): @LEAPER_CACHE@ becomes the cache's name, the version
# and the first 16 hex digits of a SHA-256 over the files it caches (FILES, joined by '|'), and @LEAPER_FILES@
# their paths from the page's folder (ROOT).
string(REPLACE "|" ";" FILES "${FILES}")
set(digests "")
set(names "")
foreach(file ${FILES})
  file(SHA256 "${file}" digest)
  string(APPEND digests "${digest}")
  file(RELATIVE_PATH name "${ROOT}" "${file}")
  list(APPEND names "'./${name}'")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING "${digest}" 0 16 digest)
set(LEAPER_CACHE "leaper-${VERSION}-${digest}")
list(JOIN names ", " LEAPER_FILES)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
